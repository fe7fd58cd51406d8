// The moment the display server has what this program drew.
#pragma once

// Sends every drawing request still buffered and waits until the display
// server has carried them out; answers that moment in monotonic milliseconds
// (the program's clock). Where the server's work cannot be waited for, the
// moment the requests were handed over.
double WaitForDisplay();
