// fakeinput: the player's hands on KWin, for the end-to-end tests. A client
// of KWin's fake input protocol (org_kde_kwin_fake_input, from
// plasma-wayland-protocols): it authenticates, then carries out its orders,
// one an argument, or one a line on standard input when it is given none:
//   move X Y         the pointer to X,Y of the compositor's space
//   click [BUTTON]   press and release: left (the default), right, middle
//   down KEY / up KEY   one key pressed or released (a name below)
//   key COMBO ...    each combo pressed in order and released in reverse:
//                    "Return", "alt+F4", "shift+k"
//   type TEXT        the letters, digits and spaces of TEXT, one key each; a
//                    capital letter with shift
//   sleep MS         a pause
// Key names: a-z, 0-9, KP_0-KP_9, F1-F12, Return, Escape, Tab, space,
// BackSpace, Delete, Left, Right, Up, Down, shift, ctrl, alt. The codes are
// evdev's: KWin puts them through the seat's keymap, as a real keyboard's.
// Every order is followed by a round trip, so that KWin has taken it when
// the next one goes; on standard input each order is answered "ok" or
// "error ..." on standard output once KWin has it. A key or button left
// pressed when the orders end is released before the client goes.
// The compositor is the one WAYLAND_DISPLAY names.
// Usage: fakeinput [ORDER ...]
#include <linux/input-event-codes.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <wayland-client.h>

#include "fake-input-client-protocol.h"

// The pause between a key's press and release, and between two keys: long
// enough for the program to see each on its own, as from a hand.
enum { kKeyPauseMs = 30 };

static struct org_kde_kwin_fake_input* fake;
static uint32_t fakeVersion;
static struct wl_display* display;

static int held[KEY_MAX + 1];  // keys and buttons pressed and not yet released

static void Pause(long ms) {
    struct timespec t = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0) {
    }
}

static void OnGlobal(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                     uint32_t version) {
    (void)data;
    if (strcmp(interface, org_kde_kwin_fake_input_interface.name) != 0) return;
    fakeVersion = version < 4 ? version : 4;
    fake = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, fakeVersion);
}

static void OnGlobalRemove(void* data, struct wl_registry* registry, uint32_t name) {
    (void)data;
    (void)registry;
    (void)name;
}

static const struct wl_registry_listener kRegistry = {OnGlobal, OnGlobalRemove};

struct Name {
    const char* name;
    int code;
};

static const struct Name kKeys[] = {
    {"Return", KEY_ENTER}, {"Escape", KEY_ESC},     {"Tab", KEY_TAB},     {"space", KEY_SPACE},
    {"BackSpace", KEY_BACKSPACE}, {"Delete", KEY_DELETE}, {"Left", KEY_LEFT}, {"Right", KEY_RIGHT},
    {"Up", KEY_UP},        {"Down", KEY_DOWN},      {"shift", KEY_LEFTSHIFT}, {"ctrl", KEY_LEFTCTRL},
    {"alt", KEY_LEFTALT},  {"F1", KEY_F1},          {"F2", KEY_F2},       {"F3", KEY_F3},
    {"F4", KEY_F4},        {"F5", KEY_F5},          {"F6", KEY_F6},       {"F7", KEY_F7},
    {"F8", KEY_F8},        {"F9", KEY_F9},          {"F10", KEY_F10},     {"F11", KEY_F11},
    {"F12", KEY_F12},      {"KP_0", KEY_KP0},       {"KP_1", KEY_KP1},    {"KP_2", KEY_KP2},
    {"KP_3", KEY_KP3},     {"KP_4", KEY_KP4},       {"KP_5", KEY_KP5},    {"KP_6", KEY_KP6},
    {"KP_7", KEY_KP7},     {"KP_8", KEY_KP8},       {"KP_9", KEY_KP9},
};

// The keys of a standard keyboard's letters and digits, by character.
static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz";
static const int kLetterKeys[] = {KEY_A, KEY_B, KEY_C, KEY_D, KEY_E, KEY_F, KEY_G, KEY_H, KEY_I,
                                  KEY_J, KEY_K, KEY_L, KEY_M, KEY_N, KEY_O, KEY_P, KEY_Q, KEY_R,
                                  KEY_S, KEY_T, KEY_U, KEY_V, KEY_W, KEY_X, KEY_Y, KEY_Z};
static const int kDigitKeys[] = {KEY_0, KEY_1, KEY_2, KEY_3, KEY_4, KEY_5, KEY_6, KEY_7, KEY_8, KEY_9};

static int CharKey(char c) {
    if (c >= '0' && c <= '9') return kDigitKeys[c - '0'];
    const char* at = c ? strchr(kLetters, c) : NULL;
    return at ? kLetterKeys[at - kLetters] : -1;
}

// A key's evdev code by its name; -1 for none.
static int KeyCode(const char* name) {
    for (size_t i = 0; i < sizeof kKeys / sizeof kKeys[0]; ++i)
        if (strcmp(kKeys[i].name, name) == 0) return kKeys[i].code;
    return name[0] && !name[1] ? CharKey(name[0]) : -1;
}

static int ButtonCode(const char* name) {
    if (!name || strcmp(name, "left") == 0) return BTN_LEFT;
    if (strcmp(name, "right") == 0) return BTN_RIGHT;
    if (strcmp(name, "middle") == 0) return BTN_MIDDLE;
    return -1;
}

static int Sync(void) { return wl_display_roundtrip(display) >= 0 ? 0 : -1; }

static void Key(int code, int pressed) {
    if (code >= BTN_MISC && code < KEY_OK)
        org_kde_kwin_fake_input_button(fake, (uint32_t)code,
                                       pressed ? WL_POINTER_BUTTON_STATE_PRESSED : WL_POINTER_BUTTON_STATE_RELEASED);
    else
        org_kde_kwin_fake_input_keyboard_key(fake, (uint32_t)code, pressed ? 1 : 0);
    held[code] = pressed;
}

static int PressAndRelease(const int* codes, int n) {
    for (int i = 0; i < n; ++i) {
        Key(codes[i], 1);
        if (Sync() < 0) return -1;
        Pause(kKeyPauseMs);
    }
    for (int i = n - 1; i >= 0; --i) {
        Key(codes[i], 0);
        if (Sync() < 0) return -1;
        Pause(kKeyPauseMs);
    }
    return 0;
}

// "alt+F4": the codes of its keys; their number, or -1 for a name unknown.
static int Combo(const char* combo, int* codes, int max) {
    char buffer[128];
    if (strlen(combo) >= sizeof buffer) return -1;
    strcpy(buffer, combo);
    int n = 0;
    for (char* part = strtok(buffer, "+"); part; part = strtok(NULL, "+")) {
        const int code = KeyCode(part);
        if (code < 0 || n == max) return -1;
        codes[n++] = code;
    }
    return n > 0 ? n : -1;
}

// Carries out one order; 0, or -1 with the reason in error.
static int Order(char* line, char* error, size_t size) {
    char* words[64];
    int n = 0;
    for (char* w = strtok(line, " \t\r\n"); w && n < 64; w = strtok(NULL, " \t\r\n")) words[n++] = w;
    if (n == 0) return 0;
    const char* verb = words[0];
    if (strcmp(verb, "move") == 0 && n == 3) {
        if (fakeVersion < 3) {
            snprintf(error, size, "the compositor's fake input has no absolute motion (version %u)", fakeVersion);
            return -1;
        }
        org_kde_kwin_fake_input_pointer_motion_absolute(fake, wl_fixed_from_double(atof(words[1])),
                                                        wl_fixed_from_double(atof(words[2])));
        return Sync();
    }
    if (strcmp(verb, "click") == 0 && n <= 2) {
        const int code = ButtonCode(n == 2 ? words[1] : NULL);
        if (code < 0) {
            snprintf(error, size, "no button %s", words[1]);
            return -1;
        }
        return PressAndRelease(&code, 1);
    }
    if ((strcmp(verb, "down") == 0 || strcmp(verb, "up") == 0) && n == 2) {
        int code = KeyCode(words[1]);
        if (code < 0) code = ButtonCode(words[1]);
        if (code < 0) {
            snprintf(error, size, "no key %s", words[1]);
            return -1;
        }
        Key(code, verb[0] == 'd');
        if (Sync() < 0) return -1;
        Pause(kKeyPauseMs);
        return 0;
    }
    if (strcmp(verb, "key") == 0 && n >= 2) {
        for (int i = 1; i < n; ++i) {
            int codes[8];
            const int k = Combo(words[i], codes, 8);
            if (k < 0) {
                snprintf(error, size, "no key combination %s", words[i]);
                return -1;
            }
            if (PressAndRelease(codes, k) < 0) return -1;
        }
        return 0;
    }
    if (strcmp(verb, "type") == 0 && n >= 2) {
        for (int i = 1; i < n; ++i) {
            for (const char* c = words[i]; *c; ++c) {
                const int lower = *c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c;
                const int codes[2] = {KEY_LEFTSHIFT, CharKey((char)lower)};
                if (codes[1] < 0) {
                    snprintf(error, size, "no key for '%c'", *c);
                    return -1;
                }
                if (PressAndRelease(lower != *c ? codes : codes + 1, lower != *c ? 2 : 1) < 0) return -1;
            }
            if (i + 1 < n) {
                const int space = KEY_SPACE;
                if (PressAndRelease(&space, 1) < 0) return -1;
            }
        }
        return 0;
    }
    if (strcmp(verb, "sleep") == 0 && n == 2) {
        Pause(atol(words[1]));
        return 0;
    }
    snprintf(error, size, "no such order: %s", verb);
    return -1;
}

int main(int argc, char** argv) {
    display = wl_display_connect(NULL);
    if (!display) {
        fprintf(stderr, "fakeinput: no Wayland display (WAYLAND_DISPLAY=%s)\n",
                getenv("WAYLAND_DISPLAY") ? getenv("WAYLAND_DISPLAY") : "");
        return 2;
    }
    struct wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, NULL);
    if (wl_display_roundtrip(display) < 0 || !fake) {
        fprintf(stderr, "fakeinput: the compositor offers no %s\n", org_kde_kwin_fake_input_interface.name);
        return 2;
    }
    org_kde_kwin_fake_input_authenticate(fake, "kvadriks tests", "plays the game in an end-to-end test");
    if (Sync() < 0) {
        fprintf(stderr, "fakeinput: the compositor refused the fake input\n");
        return 2;
    }

    int status = 0;
    char error[256];
    if (argc > 1) {
        for (int i = 1; i < argc && status == 0; ++i) {
            char order[1024];
            snprintf(order, sizeof order, "%s", argv[i]);
            error[0] = 0;
            if (Order(order, error, sizeof error) < 0) {
                fprintf(stderr, "fakeinput: %s: %s\n", argv[i], error[0] ? error : "the connection failed");
                status = 1;
            }
        }
    } else {
        char line[1024];
        while (fgets(line, sizeof line, stdin)) {
            error[0] = 0;
            if (Order(line, error, sizeof error) < 0)
                printf("error %s\n", error[0] ? error : "the connection failed");
            else
                printf("ok\n");
            fflush(stdout);
            if (wl_display_get_error(display)) {
                status = 1;
                break;
            }
        }
    }
    for (int code = 0; code <= KEY_MAX; ++code)
        if (held[code]) Key(code, 0);
    if (Sync() < 0) status = 1;
    org_kde_kwin_fake_input_destroy(fake);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return status;
}
