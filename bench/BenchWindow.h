#pragma once

#include <string>
#include <vector>

#include "generate/GenerateSet.h"

// The window side of a generation measured in process: the set "zestaw",
// the other fields given, the rows held here, every question answered "Tak"
// and the last message kept.
class BenchWindow : public WindowOperations {
public:
    explicit BenchWindow(std::u16string otherFields) : m_otherFields(std::move(otherFields)) {}

    std::vector<std::u16string> rows;
    std::u16string message;

    std::u16string FieldText(int controlId) override {
        return controlId == kSetNameField ? u"zestaw" : m_otherFields;
    }
    void SetFieldText(int, const std::u16string&) override {}
    int RowCount() override { return static_cast<int>(rows.size()); }
    std::u16string RowFileValue(int row) override { return rows[static_cast<size_t>(row)]; }
    void SetRowFileValue(int row, const std::u16string& value) override {
        rows[static_cast<size_t>(row)] = value;
    }
    void ShowMessage(const std::u16string& text, const std::u16string&, MessageIcon) override {
        message = text;
    }
    bool AskYesNo(const std::u16string&, const std::u16string&) override { return true; }

private:
    std::u16string m_otherFields;
};
