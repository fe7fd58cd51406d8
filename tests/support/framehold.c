// framehold: preloaded into a Qt program on Wayland (LD_PRELOAD), it makes
// the moment a window's frame callback is answered last long enough to be
// met. Qt's frame thread destroys a frame callback as it handles the
// compositor's answer; here that destroy waits kvadriks_frame_hold_ms
// (100 unless the test sets it) before it happens. Meanwhile the callback
// is "held": a
// destroy of the same callback from another thread is the double destroy
// that frees it under libwayland, and framehold says so on standard error
// and aborts at once, before libwayland's own abort comes or memory is
// damaged. For the tests alone.
//
// The test finds three symbols: kvadriks_frame_hold_ms, which it may set,
// kvadriks_frames_held, the number of holds begun, and
// kvadriks_frame_holding, nonzero while one lasts.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

struct wl_proxy;
const char* wl_proxy_get_class(struct wl_proxy* proxy);
unsigned wl_proxy_get_id(struct wl_proxy* proxy);

__attribute__((visibility("default"))) atomic_int kvadriks_frame_hold_ms = 100;
__attribute__((visibility("default"))) atomic_int kvadriks_frames_held = 0;
__attribute__((visibility("default"))) atomic_int kvadriks_frame_holding = 0;

static _Atomic(struct wl_proxy*) held = NULL;

__attribute__((visibility("default"))) void wl_proxy_destroy(struct wl_proxy* proxy) {
    static void (*real)(struct wl_proxy*);
    if (!real) real = (void (*)(struct wl_proxy*))dlsym(RTLD_NEXT, "wl_proxy_destroy");
    if (strcmp(wl_proxy_get_class(proxy), "wl_callback") == 0) {
        if (proxy == atomic_load(&held)) {
            fprintf(stderr, "framehold: wl_callback@%u destroyed while another thread destroys it\n",
                    wl_proxy_get_id(proxy));
            abort();
        }
        // The main thread's own destroys pass at once; the frame thread's wait.
        if (syscall(SYS_gettid) != getpid()) {
            atomic_store(&held, proxy);
            atomic_store(&kvadriks_frame_holding, 1);
            atomic_fetch_add(&kvadriks_frames_held, 1);
            const int ms = atomic_load(&kvadriks_frame_hold_ms);
            const struct timespec pause = {ms / 1000, (long)(ms % 1000) * 1000000L};
            nanosleep(&pause, NULL);
            atomic_store(&held, NULL);
            real(proxy);
            atomic_store(&kvadriks_frame_holding, 0);
            return;
        }
    }
    real(proxy);
}
