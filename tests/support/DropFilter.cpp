// Tells how the program would treat drops from less trusted programs in this
// process: the exit code is 1 when SystemMessageFilter hands out the system's
// message filter (the window then lets drops through it), 0 when it hands out
// none. A test runs it under tokens of its choosing.
//
//   tonvaro_drop_filter
#include "ui/FileDrop.h"

int wmain() {
    return SystemMessageFilter() != nullptr ? 1 : 0;
}
