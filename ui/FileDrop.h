#pragma once

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

// What a drop of files onto the event list does: sound files go to the row
// they were dropped on and the rows below it, in the order the drop lists
// them; everything else is skipped and named, folders apart from files.
struct DropPlan {
    bool onRow = false;
    std::vector<std::pair<int, std::u16string>> assignments;  // row, file
    std::vector<std::u16string> skipped;                      // files, in the drop's order
    std::vector<std::u16string> skippedFolders;               // in the drop's order
};

// row is the row under the drop point, -1 for none. A file is taken when
// its name is that of an MP3 or WAV file and isSound finds it one by its
// content; every folder (IsFolder) and every other file is skipped.
DropPlan PlanDrop(int row, int rowCount, const std::vector<std::u16string>& paths,
                  const std::function<bool(const std::u16string& path)>& isSound);

bool IsFolder(const std::u16string& path);

// The files of a drop and its point in the client area of the window that
// got it. False when the handle is not a drop this process can read (one
// posted from another process); a drop that was read is finished here.
bool ReadDrop(HDROP drop, POINT& point, std::vector<std::u16string>& paths);
// Finishes a drop of this process without reading it.
void FinishDrop(HDROP drop);

// Lets drops reach the window: accepts files, and lets the drop messages
// through to a program running elevated where the system can filter them.
// filter is ChangeWindowMessageFilterEx; SystemMessageFilter gives null where
// the system lacks it or the program does not run elevated.
using MessageFilterFunction = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
MessageFilterFunction SystemMessageFilter();
void AcceptDrops(HWND window, MessageFilterFunction filter = SystemMessageFilter());
