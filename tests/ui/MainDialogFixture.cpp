#include "tests/ui/MainDialogFixture.h"

#include <shlobj.h>

WindowsVersion MainDialogFixture::s_version;

MainDialogFixture::MainDialogFixture(bool realSound)
    : m_apps(m_temp.Path() + u"\\Apps\\"),
      m_system(m_apps + u"Tonvaro.exe"),
      m_dialog(m_files, Version, m_themeFacts,
               realSound ? static_cast<SoundSystem&>(m_realSound) : m_sound) {
    s_version = {true, 6, 1};
    std::filesystem::create_directories(NativePath(m_apps));
    m_dialog.Create(nullptr);
    ShowWindow(Main(), SW_SHOW);
    m_responder.Ignore(Main());
}

MainDialogFixture::~MainDialogFixture() {
    if (IsWindow(Main())) {
        DestroyWindow(Main());
    }
}

void MainDialogFixture::SelectRow(int row) {
    ::SelectRow(Main(), row);
}

std::u16string MainDialogFixture::Cell(int row, int column) const {
    wchar_t buffer[4096] = {};
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = buffer;
    item.cchTextMax = 4096;
    SendMessageW(List(), LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return std::u16string(reinterpret_cast<const char16_t*>(buffer));
}

void MainDialogFixture::SetCell(int row, const std::u16string& text) {
    std::u16string copy = text;
    LVITEMW item = {};
    item.iSubItem = 1;
    item.pszText = reinterpret_cast<wchar_t*>(copy.data());
    SendMessageW(List(), LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
}

RECT MainDialogFixture::ClientRect(HWND control) const {
    RECT rect = {};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, Main(), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

void MainDialogFixture::ExpectOneMessageBox(const std::u16string& text,
                                            const std::u16string& caption, bool error) {
    ASSERT_EQ(m_responder.messageBoxes.size(), 1u);
    const auto& seen = m_responder.messageBoxes[0];
    EXPECT_EQ(seen.text, text);
    EXPECT_EQ(seen.caption, caption);
    EXPECT_EQ(seen.errorIcon, error);
    EXPECT_EQ(seen.informationIcon, !error);
    EXPECT_EQ(seen.owner, Main());
}

void MainDialogFixture::Pump(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(5);
    } while (GetTickCount() - start < milliseconds);
}

POINT MainDialogFixture::RowMiddle(int row) const {
    RECT bounds = {};
    bounds.left = LVIR_BOUNDS;
    SendMessageW(List(), LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&bounds));
    return {(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
}

RECT MainDialogFixture::MakeRoomBelowTheRows() {
    RECT frame = {};
    GetWindowRect(Main(), &frame);
    SetWindowPos(Main(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top + 400,
                 SWP_NOMOVE | SWP_NOZORDER);
    RECT list = {};
    GetClientRect(List(), &list);
    return list;
}

void MainDialogFixture::RightClick(int row) {
    // What the window system has sent this thread is handled first, as it
    // is before a real click, which comes through the same X connection
    // after it. Wine handles the X events sent to this thread when it finds
    // the thread's queue empty; after a box, the first time may be inside the
    // menu's own loop, where the late news that the window lost the focus to
    // the box ends the menu (WM_CANCELMODE) before the planned key reaches it.
    Pump(0);
    const POINT middle = RowMiddle(row);
    POINT screen = middle;
    ClientToScreen(List(), &screen);
    SetCursorPos(screen.x, screen.y);
    const LPARAM where = MAKELPARAM(middle.x, middle.y);
    PostMessageW(List(), WM_RBUTTONDOWN, MK_RBUTTON, where);
    PostMessageW(List(), WM_RBUTTONUP, 0, where);
    Pump(300);
}

// A drop as the shell makes one: a movable global block with a DROPFILES
// header, the point in the client area of the window it is for, and the
// paths in UTF-16, each ended by a zero, the list by one more.
HDROP MakeDrop(POINT point, const std::vector<std::u16string>& paths) {
    size_t units = 1;
    for (const auto& path : paths) {
        units += path.size() + 1;
    }
    const HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + units * sizeof(char16_t));
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    header->pFiles = sizeof(DROPFILES);
    header->pt = point;
    header->fWide = TRUE;
    auto* text = reinterpret_cast<char16_t*>(header + 1);
    for (const auto& path : paths) {
        std::copy(path.begin(), path.end(), text);
        text += path.size() + 1;
    }
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

void MainDialogFixture::DropAt(POINT dialogPoint, const std::vector<std::u16string>& paths) {
    m_responder.messageBoxes.clear();
    PostMessageW(Main(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(dialogPoint, paths)), 0);
    Pump(300);
}

void MainDialogFixture::DropOnRow(int row, const std::vector<std::u16string>& paths) {
    SendMessageW(List(), LVM_ENSUREVISIBLE, row, FALSE);  // a user drops on what is shown
    POINT point = RowMiddle(row);
    MapWindowPoints(List(), Main(), &point, 1);
    DropAt(point, paths);
}

void MainDialogFixture::Reopen() {
    DestroyWindow(Main());
    m_dialog.Create(nullptr);
    ShowWindow(Main(), SW_SHOW);
    m_responder.Ignore(Main());
}
