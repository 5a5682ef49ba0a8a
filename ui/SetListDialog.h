#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "store/SetList.h"
#include "ui/SetListReading.h"
#include "ui/resource.h"
#include "win/DialogImpl.h"
#include "win/DialogResizer.h"

// What the dialog's commands do to a set, each owned by the dialog (owner)
// for what it shows, and how the dialog reads the sets (see SetListReader).
class SetListActions : public SetListReader {
public:
    virtual void Pack(HWND owner, const std::u16string& name) = 0;
    // The set's new name, or empty when it keeps the old one.
    virtual std::u16string Rename(HWND owner, const std::u16string& name,
                                  const std::u16string& typed) = 0;
    // True when the set is gone.
    virtual bool Delete(HWND owner, const std::u16string& name) = 0;
    virtual void ShowInFolder(HWND owner, const std::u16string& name) = 0;
};

// "Zestawy w folderze programu": the sets beside the program, with
// "&Otwórz", "&Spakuj...", "&Zmień nazwę..." (F2, the name edited in the
// list), "&Usuń" (Delete), "Pokaż w &folderze" and "Zamknij" (Esc). Ends
// with IDOK and ToOpen() set when a set is to be opened, else IDCANCEL.
class SetListDialog : public DialogImpl<SetListDialog> {
public:
    enum { IDD = IDD_SETS };

    SetListDialog(SetListActions& actions, HFONT font, int dpi)
        : m_actions(actions), m_font(font), m_dpi(dpi) {}

    bool ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    const std::u16string& ToOpen() const { return m_toOpen; }
    HWND List() const { return GetDlgItem(IDC_SETS); }

private:
    void OnInitDialog();
    bool OnNotify(const NMHDR& header, LRESULT& result);
    void OnCommand(int id);
    // Reads the sets again and shows them; the focus goes to the list at the
    // set named so, else at row (or the last row). Many sets are read beside
    // the window: the list stays empty and takes no command but "Zamknij"
    // until they are all read (ShowRead).
    void Refresh(const std::u16string& name, int row);
    void ShowRead(std::vector<ListedSet> sets);
    // The selected set's name, or empty.
    std::u16string Selected() const;
    void Open();
    void Delete();
    void Rename(const std::u16string& name, const std::u16string& typed);

    // Questions, messages and long work of a command that are open: while
    // one is (long work answers the dialog's messages), no other command
    // runs and the dialog does not close.
    int m_open = 0;
    SetListActions& m_actions;
    HFONT m_font;
    int m_dpi;
    DialogResizer m_resizer;
    std::vector<ListedSet> m_sets;
    int m_sortColumn = 0;
    bool m_ascending = true;
    std::u16string m_toOpen;
    // A name typed in the list, renamed once the edit has ended.
    std::u16string m_renameFrom;
    std::u16string m_renameTo;
    // Where Refresh puts the focus once the sets are read.
    std::u16string m_focusName;
    int m_focusRow = 0;
    SetListReading m_reading{m_actions};
};
