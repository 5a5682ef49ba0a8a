#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>
#include <utility>
#include <vector>

// What a drop of files onto the event list does: sound files go to the row
// they were dropped on and the rows below it, in the order the drop lists
// them; everything else is skipped and named.
struct DropPlan {
    bool onRow = false;
    std::vector<std::pair<int, std::u16string>> assignments;  // row, file
    std::vector<std::u16string> skipped;
};

// A sound file by its name: ".mp3" or ".wav" at the end, in any case, as the
// file dialog's pattern has it.
bool IsSoundFileName(const std::u16string& path);

// row is the row under the drop point, -1 for none. isFolder tells folders,
// which are skipped whatever their names.
DropPlan PlanDrop(int row, int rowCount, const std::vector<std::u16string>& paths,
                  bool (*isFolder)(const std::u16string& path));

bool IsFolder(const std::u16string& path);

// The files of a drop and its point in the client area of the window that
// got it. False when the handle is not a drop this process can read (one
// posted from another process); a drop that was read is finished here.
bool ReadDrop(HDROP drop, POINT& point, std::vector<std::u16string>& paths);

// Lets drops reach the window: accepts files, and lets the drop messages
// through to a program running elevated where the system can filter them.
void AcceptDrops(HWND window);
