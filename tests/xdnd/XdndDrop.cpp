// tonvaro_xdnd_drop: drops files on a window of another X client the way a file
// manager does, through the XDND protocol, so that a Wine program receives a
// real drop from outside (WM_DROPFILES, or IDropTarget::Drop).
//
//   tonvaro_xdnd_drop [--timeout <seconds>] --window-name <title> --x <rootX> --y <rootY>
//                     <file> [<file>...]
//
// The window is found by its exact title (_NET_WM_NAME, else WM_NAME), waiting
// for it to appear; the drop goes to it or to the nearest ancestor that carries
// XdndAware. The point, in root coordinates, must be on that window, on top:
// where a user could drop on it. The files are offered as text/uri-list:
// file:// URIs of the absolute paths (relative ones are taken from the current
// folder), every byte outside the unreserved characters and "/"
// percent-encoded, one URI per line, lines ended by CR LF. Every wait ends
// after the timeout (10 s by default).
//
// The last line printed says how it ended; the exit status agrees with it:
//   0  "dropped: accepted ..."  the target accepted the drop and finished it
//   1  "refused: ..."           the target refused the drop or did not accept it
//   2  "error: ..."             bad arguments, no display, no such window, the
//                               point not on it
//   3  "timeout: ..."           the target did not answer in time
// A finished drop has been handed to the program; Wine reports it finished
// once the program's thread is back to reading messages, which may be while a
// message box opened by the drop is still up. Wait for the drop's effect.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr long kOurVersion = 5;
constexpr long kOldestVersion = 3;

enum Exit { kDropped = 0, kRefused = 1, kError = 2, kTimeout = 3 };

struct Options {
    std::string windowName;
    int x = -1;
    int y = -1;
    int timeoutMs = 10000;
    std::vector<std::string> files;
};

// Percent-encodes every byte except RFC 3986's unreserved characters and the
// path separator, so that UTF-8 names, spaces, '%', '#' and '?' survive.
std::string FileUri(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                           byte == '_' || byte == '~' || byte == '/';
        if (plain) {
            uri += c;
        } else {
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 0xF];
        }
    }
    return uri;
}

std::string AbsolutePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') {
        return path;
    }
    char here[4096];
    if (getcwd(here, sizeof here) == nullptr) {
        return path;
    }
    return std::string(here) + "/" + path;
}

bool ParseNumber(const char* text, int& value) {
    char* end = nullptr;
    const long number = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || number < 0 || number > 65535) {
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

bool ParseOptions(int argc, char** argv, Options& options) {
    int seconds = options.timeoutMs / 1000;
    int i = 1;
    for (; i + 1 < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
        const std::string option = argv[i];
        const char* value = argv[i + 1];
        bool ok = true;
        if (option == "--window-name") {
            options.windowName = value;
        } else if (option == "--x") {
            ok = ParseNumber(value, options.x);
        } else if (option == "--y") {
            ok = ParseNumber(value, options.y);
        } else if (option == "--timeout") {
            ok = ParseNumber(value, seconds) && seconds > 0;
        } else {
            ok = false;
        }
        if (!ok) {
            return false;
        }
    }
    options.timeoutMs = seconds * 1000;
    for (; i < argc; ++i) {
        options.files.push_back(AbsolutePath(argv[i]));
    }
    return !options.windowName.empty() && options.x >= 0 && options.y >= 0 &&
           !options.files.empty();
}

// X errors (a window that went away while we looked at it) are remembered,
// not fatal: the default handler would end the program without a word.
int g_lastXError = 0;

int RememberXError(Display*, XErrorEvent* event) {
    g_lastXError = event->error_code;
    return 0;
}

struct Atoms {
    Atom aware, proxy, enter, position, status, leave, drop, finished, selection, actionCopy,
        typeList, uriList, targets, utf8String, netWmName, timestamp;

    explicit Atoms(Display* display) {
        const auto get = [display](const char* name) { return XInternAtom(display, name, False); };
        aware = get("XdndAware");
        proxy = get("XdndProxy");
        enter = get("XdndEnter");
        position = get("XdndPosition");
        status = get("XdndStatus");
        leave = get("XdndLeave");
        drop = get("XdndDrop");
        finished = get("XdndFinished");
        selection = get("XdndSelection");
        actionCopy = get("XdndActionCopy");
        typeList = get("XdndTypeList");
        uriList = get("text/uri-list");
        targets = get("TARGETS");
        utf8String = get("UTF8_STRING");
        netWmName = get("_NET_WM_NAME");
        timestamp = get("TONVARO_XDND_TIME");
    }
};

std::string AtomName(Display* display, Atom atom) {
    if (atom == None) {
        return "None";
    }
    char* name = XGetAtomName(display, atom);
    std::string text = name != nullptr ? name : "?";
    XFree(name);
    return text;
}

// One property of the given type and format as raw items; false when absent.
bool ReadProperty(Display* display, Window window, Atom property, Atom type, int format,
                  std::vector<unsigned char>& bytes, unsigned long& items) {
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    items = 0;
    if (XGetWindowProperty(display, window, property, 0, 65536, False, type, &actualType,
                           &actualFormat, &items, &after, &data) != Success) {
        return false;
    }
    const bool found = data != nullptr && actualType == type && actualFormat == format;
    if (found) {
        // Xlib hands 32-bit items over as longs.
        const size_t size = format == 32 ? sizeof(long) : static_cast<size_t>(format / 8);
        bytes.assign(data, data + items * size);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return found;
}

bool ReadLong(Display* display, Window window, Atom property, Atom type, long& value) {
    std::vector<unsigned char> bytes;
    unsigned long items = 0;
    if (!ReadProperty(display, window, property, type, 32, bytes, items) || items < 1) {
        return false;
    }
    std::memcpy(&value, bytes.data(), sizeof value);
    return true;
}

// The window's title in UTF-8: _NET_WM_NAME, else WM_NAME in whatever
// encoding it was set (Wine sets COMPOUND_TEXT for non-ASCII titles).
bool ReadTitle(Display* display, const Atoms& atoms, Window window, std::string& title) {
    std::vector<unsigned char> bytes;
    unsigned long items = 0;
    if (ReadProperty(display, window, atoms.netWmName, atoms.utf8String, 8, bytes, items)) {
        title.assign(bytes.begin(), bytes.end());
        return true;
    }
    XTextProperty property = {};
    if (XGetWMName(display, window, &property) == 0 || property.value == nullptr) {
        return false;
    }
    char** list = nullptr;
    int count = 0;
    const bool ok =
        Xutf8TextPropertyToTextList(display, &property, &list, &count) >= Success && count > 0;
    if (ok) {
        title = list[0];
    }
    if (list != nullptr) {
        XFreeStringList(list);
    }
    XFree(property.value);
    return ok;
}

void FindTitled(Display* display, const Atoms& atoms, Window window, const std::string& name,
                std::vector<Window>& found) {
    std::string title;
    if (ReadTitle(display, atoms, window, title) && title == name) {
        found.push_back(window);
    }
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
        return;
    }
    for (unsigned int i = 0; i < count; ++i) {
        FindTitled(display, atoms, children[i], name, found);
    }
    if (children != nullptr) {
        XFree(children);
    }
}

bool IsMapped(Display* display, Window window) {
    XWindowAttributes attributes = {};
    return XGetWindowAttributes(display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

Window ParentOf(Display* display, Window window) {
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
        return None;
    }
    if (children != nullptr) {
        XFree(children);
    }
    return parent;
}

// The child of the root that holds window (its top-level or its frame).
Window TopLevelOf(Display* display, Window window) {
    const Window root = DefaultRootWindow(display);
    for (Window parent = ParentOf(display, window); parent != None && parent != root;
         parent = ParentOf(display, window)) {
        window = parent;
    }
    return window;
}

class Drag {
public:
    Drag(Display* display, const Options& options)
        : m_display(display), m_atoms(display), m_options(options) {
        for (const std::string& file : options.files) {
            m_uriList += FileUri(file) + "\r\n";
        }
    }

    int Run() {
        if (!FindTarget() || !BecomeSource()) {
            return kError;
        }
        const Clock::time_point start = Clock::now();
        SendEnter();
        SendPosition();
        if (const int failed = PumpUntil([this] { return m_haveStatus; }, "XdndStatus")) {
            SendLeave();
            return failed;
        }
        std::printf("status: %s, action %s\n", m_accepted ? "accepted" : "not accepted",
                    AtomName(m_display, m_action).c_str());
        if (!m_accepted) {
            SendLeave();
            std::printf("refused: %s did not accept a drop at %d,%d\n", Describe().c_str(),
                        m_options.x, m_options.y);
            return kRefused;
        }
        SendDrop();
        if (const int failed = PumpUntil([this] { return m_haveFinished; }, "XdndFinished")) {
            return failed;
        }
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        if (!m_finishedAccepted) {
            std::printf("refused: %s finished the drop without accepting it (%lld ms)\n",
                        Describe().c_str(), static_cast<long long>(elapsed));
            return kRefused;
        }
        std::printf("dropped: accepted, action %s, %zu file(s), %lld ms\n",
                    AtomName(m_display, m_finishedAction).c_str(), m_options.files.size(),
                    static_cast<long long>(elapsed));
        return kDropped;
    }

private:
    std::string Describe() const {
        char text[32];
        std::snprintf(text, sizeof text, "window 0x%lx", m_target);
        return text;
    }

    // Waits for the titled window, then picks the XdndAware window for it.
    bool FindTarget() {
        const Window root = DefaultRootWindow(m_display);
        const Clock::time_point deadline = Clock::now() + Timeout();
        Window titled = None;
        while (titled == None) {
            std::vector<Window> found;
            FindTitled(m_display, m_atoms, root, m_options.windowName, found);
            std::erase_if(found, [this](Window w) { return !IsMapped(m_display, w); });
            if (found.size() > 1) {
                // Several windows with this title: the one on top at the drop point.
                const Window top = TopLevelAt();
                std::erase_if(found,
                              [this, top](Window w) { return TopLevelOf(m_display, w) != top; });
            }
            if (found.size() > 1) {
                std::printf("error: %zu windows are titled \"%s\"\n", found.size(),
                            m_options.windowName.c_str());
                return false;
            }
            if (found.size() == 1) {
                titled = found[0];
            } else if (Clock::now() >= deadline) {
                std::printf("error: no window titled \"%s\" appeared within %d s\n",
                            m_options.windowName.c_str(), m_options.timeoutMs / 1000);
                return false;
            } else {
                usleep(100000);
            }
        }
        long version = 0;
        for (Window w = titled; w != None && w != root; w = ParentOf(m_display, w)) {
            if (ReadLong(m_display, w, m_atoms.aware, XA_ATOM, version)) {
                m_target = w;
                break;
            }
        }
        if (m_target == None) {
            std::printf("error: window 0x%lx \"%s\" and its ancestors are not XdndAware\n", titled,
                        m_options.windowName.c_str());
            return false;
        }
        if (version < kOldestVersion) {
            std::printf("error: %s speaks XDND version %ld only\n", Describe().c_str(), version);
            return false;
        }
        m_version = std::min(version, kOurVersion);
        // A window may name another that takes its messages; that one names itself.
        long proxy = 0;
        m_messagesTo = m_target;
        if (ReadLong(m_display, m_target, m_atoms.proxy, XA_WINDOW, proxy)) {
            long self = 0;
            if (ReadLong(m_display, static_cast<Window>(proxy), m_atoms.proxy, XA_WINDOW, self) &&
                self == proxy) {
                m_messagesTo = static_cast<Window>(proxy);
            }
        }
        std::printf("target: %s \"%s\", XDND version %ld%s\n", Describe().c_str(),
                    m_options.windowName.c_str(), version,
                    m_messagesTo != m_target ? " (through its proxy)" : "");
        // Wine hands a drop to the window it was sent to even when the point is
        // elsewhere, where no user could drop on it: refuse to pretend that.
        const Window top = TopLevelAt();
        if (top != TopLevelOf(m_display, m_target)) {
            std::printf("error: %d,%d is not on %s: the window on top there is 0x%lx\n",
                        m_options.x, m_options.y, Describe().c_str(), top);
            return false;
        }
        // Windows that vanished while the tree was searched do not matter.
        XSync(m_display, False);
        g_lastXError = 0;
        return true;
    }

    Window TopLevelAt() {
        const Window root = DefaultRootWindow(m_display);
        int x = 0;
        int y = 0;
        Window child = None;
        XTranslateCoordinates(m_display, root, root, m_options.x, m_options.y, &x, &y, &child);
        return child;
    }

    // An unmapped window owns XdndSelection, as a file manager's drag source does.
    bool BecomeSource() {
        const Window root = DefaultRootWindow(m_display);
        XSetWindowAttributes attributes = {};
        attributes.event_mask = PropertyChangeMask;
        m_source = XCreateWindow(m_display, root, -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                                 CopyFromParent, CWEventMask, &attributes);
        const Atom types[] = {m_atoms.uriList};
        XChangeProperty(m_display, m_source, m_atoms.typeList, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(types), 1);
        m_time = ServerTime();
        XSetSelectionOwner(m_display, m_atoms.selection, m_source, m_time);
        if (XGetSelectionOwner(m_display, m_atoms.selection) != m_source) {
            std::printf("error: could not own XdndSelection\n");
            return false;
        }
        return true;
    }

    // The server's time now, from the PropertyNotify of an empty append.
    Time ServerTime() {
        XChangeProperty(m_display, m_source, m_atoms.timestamp, XA_STRING, 8, PropModeAppend,
                        nullptr, 0);
        XEvent event;
        XWindowEvent(m_display, m_source, PropertyChangeMask, &event);
        return event.xproperty.time;
    }

    std::chrono::milliseconds Timeout() const {
        return std::chrono::milliseconds(m_options.timeoutMs);
    }

    void Send(Atom type, long l1, long l2, long l3, long l4) {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.display = m_display;
        event.xclient.window = m_target;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(m_source);
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        event.xclient.data.l[3] = l3;
        event.xclient.data.l[4] = l4;
        XSendEvent(m_display, m_messagesTo, False, NoEventMask, &event);
        XFlush(m_display);
    }

    // Up to three types fit in the message itself; the "more types" bit stays off.
    void SendEnter() {
        Send(m_atoms.enter, m_version << 24, static_cast<long>(m_atoms.uriList), None, None);
    }

    void SendPosition() {
        Send(m_atoms.position, 0, (static_cast<long>(m_options.x) << 16) | m_options.y,
             static_cast<long>(m_time), static_cast<long>(m_atoms.actionCopy));
    }

    void SendDrop() { Send(m_atoms.drop, 0, static_cast<long>(m_time), 0, 0); }

    void SendLeave() { Send(m_atoms.leave, 0, 0, 0, 0); }

    // Handles events until done() holds; requests for the data are answered
    // whenever they come (Wine asks for it as soon as the drag enters).
    // Returns 0, or the exit status of the failure it has reported.
    template <typename Done>
    int PumpUntil(Done done, const char* awaited) {
        const Clock::time_point deadline = Clock::now() + Timeout();
        while (!done()) {
            if (g_lastXError != 0) {
                std::printf("error: X error %d while waiting for %s (is %s gone?)\n", g_lastXError,
                            awaited, Describe().c_str());
                return kError;
            }
            if (XPending(m_display) == 0) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now())
                        .count();
                if (left <= 0) {
                    std::printf("timeout: no %s from %s within %d s\n", awaited, Describe().c_str(),
                                m_options.timeoutMs / 1000);
                    return kTimeout;
                }
                pollfd connection = {ConnectionNumber(m_display), POLLIN, 0};
                poll(&connection, 1, static_cast<int>(left));
                continue;
            }
            XEvent event;
            XNextEvent(m_display, &event);
            Handle(event);
        }
        return 0;
    }

    void Handle(const XEvent& event) {
        if (event.type == SelectionRequest) {
            Answer(event.xselectionrequest);
        } else if (event.type == SelectionClear) {
            std::printf("note: another client took XdndSelection\n");
        } else if (event.type == ClientMessage &&
                   static_cast<Window>(event.xclient.data.l[0]) == m_target) {
            const long* l = event.xclient.data.l;
            if (event.xclient.message_type == m_atoms.status) {
                m_haveStatus = true;
                m_accepted = (l[1] & 1) != 0;
                m_action = static_cast<Atom>(l[4]);
            } else if (event.xclient.message_type == m_atoms.finished) {
                m_haveFinished = true;
                // Before version 5 a finished drop was an accepted one.
                m_finishedAccepted = m_version < 5 || (l[1] & 1) != 0;
                m_finishedAction = m_version < 5 ? m_action : static_cast<Atom>(l[2]);
            }
        }
    }

    void Answer(const XSelectionRequestEvent& request) {
        // Clients older than ICCCM 2 leave the property None and mean the target.
        const Atom property = request.property != None ? request.property : request.target;
        XEvent reply = {};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = m_display;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        reply.xselection.property = None;
        const std::string target = AtomName(m_display, request.target);
        if (request.selection != m_atoms.selection) {
            std::printf("selection: refused %s of %s\n", target.c_str(),
                        AtomName(m_display, request.selection).c_str());
        } else if (request.target == m_atoms.targets) {
            const Atom offered[] = {m_atoms.targets, m_atoms.uriList};
            XChangeProperty(m_display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(offered), 2);
            reply.xselection.property = property;
            std::printf("selection: sent TARGETS to 0x%lx\n", request.requestor);
        } else if (request.target == m_atoms.uriList) {
            XChangeProperty(m_display, request.requestor, property, m_atoms.uriList, 8,
                            PropModeReplace,
                            reinterpret_cast<const unsigned char*>(m_uriList.data()),
                            static_cast<int>(m_uriList.size()));
            reply.xselection.property = property;
            std::printf("selection: sent text/uri-list to 0x%lx (%zu bytes)\n", request.requestor,
                        m_uriList.size());
        } else {
            std::printf("selection: refused %s asked by 0x%lx\n", target.c_str(),
                        request.requestor);
        }
        XSendEvent(m_display, request.requestor, False, NoEventMask, &reply);
        XFlush(m_display);
    }

    Display* m_display;
    Atoms m_atoms;
    const Options& m_options;
    std::string m_uriList;
    Window m_target = None;
    Window m_messagesTo = None;
    Window m_source = None;
    long m_version = kOurVersion;
    Time m_time = CurrentTime;
    bool m_haveStatus = false;
    bool m_accepted = false;
    Atom m_action = None;
    bool m_haveFinished = false;
    bool m_finishedAccepted = false;
    Atom m_finishedAction = None;
};

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: tonvaro_xdnd_drop [--timeout <seconds>] --window-name <title> "
                     "--x <rootX> --y <rootY> <file> [<file>...]\n");
        std::printf("error: bad arguments\n");
        return kError;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::printf("error: cannot open the X display \"%s\"\n", XDisplayName(nullptr));
        return kError;
    }
    XSetErrorHandler(RememberXError);
    const int result = Drag(display, options).Run();
    XCloseDisplay(display);
    return result;
}
