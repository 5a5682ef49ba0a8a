#include "ui/FileDrop.h"

#include <shellapi.h>

#include "text/Paths.h"
#include "win/Elevation.h"
#include "win/SystemLibrary.h"

namespace {

// The shell library is loaded on the first drop, not at start, and kept.
FARPROC Shell(const char* name) {
    static const HMODULE library = LoadSystemLibrary(L"shell32.dll");
    return library != nullptr ? GetProcAddress(library, name) : nullptr;
}

template <typename Function>
Function ShellFunction(const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(Shell(name)));
}

}  // namespace

bool IsFolder(const std::u16string& path) {
    const DWORD attributes = GetFileAttributesW(reinterpret_cast<const wchar_t*>(path.c_str()));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

DropPlan PlanDrop(int row, int rowCount, const std::vector<std::u16string>& paths,
                  const std::function<bool(const std::u16string& path)>& isSound) {
    DropPlan plan;
    plan.onRow = row >= 0 && row < rowCount;
    if (!plan.onRow) {
        return plan;
    }
    int next = row;
    for (const std::u16string& path : paths) {
        if (IsFolder(path)) {
            plan.skippedFolders.push_back(path);
        } else if (next < rowCount && IsSoundFileName(path) && isSound(path)) {
            plan.assignments.emplace_back(next++, path);
        } else {
            plan.skipped.push_back(path);
        }
    }
    return plan;
}

bool ReadDrop(HDROP drop, POINT& point, std::vector<std::u16string>& paths) {
    // A handle from another process is no memory of ours.
    if (drop == nullptr || GlobalSize(drop) == 0) {
        return false;
    }
    using QueryFile = UINT(WINAPI*)(HDROP, UINT, LPWSTR, UINT);
    using QueryPoint = BOOL(WINAPI*)(HDROP, POINT*);
    using Finish = void(WINAPI*)(HDROP);
    const auto queryFile = ShellFunction<QueryFile>("DragQueryFileW");
    const auto queryPoint = ShellFunction<QueryPoint>("DragQueryPoint");
    const auto finish = ShellFunction<Finish>("DragFinish");
    if (queryFile == nullptr || queryPoint == nullptr || finish == nullptr) {
        return false;
    }
    queryPoint(drop, &point);
    const UINT count = queryFile(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = queryFile(drop, i, nullptr, 0);
        std::u16string path(static_cast<size_t>(length) + 1, u'\0');
        queryFile(drop, i, reinterpret_cast<wchar_t*>(path.data()), length + 1);
        path.resize(length);
        paths.push_back(path);
    }
    finish(drop);
    return true;
}

void FinishDrop(HDROP drop) {
    using Finish = void(WINAPI*)(HDROP);
    if (drop == nullptr || GlobalSize(drop) == 0) {
        return;  // no memory of ours
    }
    if (const auto finish = ShellFunction<Finish>("DragFinish")) {
        finish(drop);
    }
}

MessageFilterFunction SystemMessageFilter() {
    // The filter is opened for an elevated program only, and this is the one
    // place that hands it out. The system keeps messages from programs of a
    // lower integrity level away from an elevated one, Explorer's drops
    // included; a program that is not elevated gets Explorer's drops as they
    // are, and opening its filter would only let less trusted programs (a
    // sandboxed browser, say) send it drops and data.
    if (!RunsElevated()) {
        return nullptr;
    }
    // Windows 7 and later have it; the program is not tied to it.
    return reinterpret_cast<MessageFilterFunction>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "ChangeWindowMessageFilterEx")));
}

void AcceptDrops(HWND window, MessageFilterFunction filter) {
    // What DragAcceptFiles does, without loading the shell library at start.
    SetWindowLongPtrW(window, GWL_EXSTYLE,
                      GetWindowLongPtrW(window, GWL_EXSTYLE) | WS_EX_ACCEPTFILES);
    // Windows 7 and later filter the drop messages (and the two a drag sends
    // before them) from programs of a lower integrity level.
    if (filter != nullptr) {
        constexpr DWORD kAllow = 1;  // MSGFLT_ALLOW
        for (const UINT message : {UINT{WM_DROPFILES}, UINT{WM_COPYDATA}, UINT{0x0049}}) {
            filter(window, message, kAllow, nullptr);
        }
    }
}
