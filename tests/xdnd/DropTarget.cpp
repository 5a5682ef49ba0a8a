// A Win32 program that files can be dropped on from outside, for checking
// tonvaro_xdnd_drop against Wine. It opens two top-level windows:
//
//   "Upuść tutaj"     accepts files (DragAcceptFiles); inside it a list box
//                     that does not, and a child window that accepts files itself;
//   "Bez upuszczania" does not accept files.
//
//   tonvaro_drop_target <report file>
//
// The report file (UTF-8) first gets the geometry of every window, in screen
// coordinates, then every WM_DROPFILES as it arrives:
//
//   window <name> rect <left> <top> <right> <bottom> client <x> <y> <width> <height>
//   ready
//   drop <receiver> point <x> <y> client <0|1> files <n>
//   file <exists|missing> <path>       (n lines)
//   end
//
// where point and client are what DragQueryPoint gives, the paths are what
// DragQueryFileW gives, and exists says whether GetFileAttributesW finds them.
// The program ends when "Upuść tutaj" is closed.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

FILE* g_report = nullptr;

std::string Utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) {
        return {};
    }
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes.data(), size, nullptr, nullptr);
    bytes.resize(static_cast<size_t>(size) - 1);
    return bytes;
}

// The name given to a window of ours when it was made ("main", "list", ...).
std::string NameOf(HWND window) {
    const auto* name = static_cast<const wchar_t*>(GetPropW(window, L"TonvaroName"));
    return name != nullptr ? Utf8(name) : "?";
}

void ReportGeometry(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    RECT client = {};
    GetClientRect(window, &client);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    std::fprintf(g_report, "window %s rect %ld %ld %ld %ld client %ld %ld %ld %ld\n",
                 NameOf(window).c_str(), rect.left, rect.top, rect.right, rect.bottom, origin.x,
                 origin.y, client.right, client.bottom);
}

void ReportDrop(HWND receiver, HDROP drop) {
    POINT point = {};
    const BOOL inClient = DragQueryPoint(drop, &point);
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    std::fprintf(g_report, "drop %s point %ld %ld client %d files %u\n", NameOf(receiver).c_str(),
                 point.x, point.y, inClient ? 1 : 0, count);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring path(length + 1, L'\0');
        DragQueryFileW(drop, i, path.data(), length + 1);
        const bool exists = GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
        std::fprintf(g_report, "file %s %s\n", exists ? "exists" : "missing",
                     Utf8(path.c_str()).c_str());
    }
    std::fprintf(g_report, "end\n");
    std::fflush(g_report);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DROPFILES:
            ReportDrop(window, reinterpret_cast<HDROP>(wParam));
            DragFinish(reinterpret_cast<HDROP>(wParam));
            return 0;
        case WM_DESTROY:
            if (GetPropW(window, L"TonvaroQuit")) {
                PostQuitMessage(0);
            }
            RemovePropW(window, L"TonvaroName");
            RemovePropW(window, L"TonvaroQuit");
            return 0;
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

HWND Create(const wchar_t* name, const wchar_t* title, DWORD style, int x, int y, int width,
            int height, HWND parent) {
    const HWND window = CreateWindowExW(0, L"TonvaroDropTarget", title, style, x, y, width, height,
                                        parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetPropW(window, L"TonvaroName", const_cast<wchar_t*>(name));
    return window;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tonvaro_drop_target <report file>\n");
        return 2;
    }
    g_report = _wfopen(argv[1], L"wb");
    if (g_report == nullptr) {
        std::fprintf(stderr, "cannot write the report file\n");
        return 1;
    }

    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = L"TonvaroDropTarget";
    RegisterClassW(&windowClass);

    const HWND main =
        Create(L"main", L"Upuść tutaj", WS_OVERLAPPEDWINDOW, 100, 100, 500, 350, nullptr);
    SetPropW(main, L"TonvaroQuit", reinterpret_cast<HANDLE>(1));
    DragAcceptFiles(main, TRUE);
    const HWND list =
        CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 20,
                        20, 200, 120, main, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetPropW(list, L"TonvaroName", const_cast<wchar_t*>(L"list"));
    const HWND child =
        Create(L"child", L"", WS_CHILD | WS_VISIBLE | WS_BORDER, 250, 20, 200, 120, main);
    DragAcceptFiles(child, TRUE);
    const HWND refusing =
        Create(L"refusing", L"Bez upuszczania", WS_OVERLAPPEDWINDOW, 700, 100, 300, 200, nullptr);

    for (HWND window : {main, refusing}) {
        ShowWindow(window, SW_SHOWNORMAL);
        UpdateWindow(window);
    }
    for (HWND window : {main, list, child, refusing}) {
        ReportGeometry(window);
    }
    std::fprintf(g_report, "ready\n");
    std::fflush(g_report);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    std::fclose(g_report);
    return 0;
}
