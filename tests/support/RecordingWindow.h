#pragma once

#include <functional>

#include <map>
#include <string>
#include <vector>

#include "system/WindowOperations.h"

// A stand-in for the main window: fields and rows set by the test, every
// message box recorded instead of shown.
class RecordingWindow : public WindowOperations {
public:
    struct Message {
        std::u16string text;
        std::u16string caption;
        MessageIcon icon;
    };

    std::map<int, std::u16string> fields;
    std::vector<std::u16string> rows;
    std::vector<Message> messages;
    std::vector<Message> questions;
    bool answer = false;  // the answer to every question
    int setFieldCalls = 0;

    std::u16string FieldText(int controlId) override { return fields[controlId]; }
    void SetFieldText(int controlId, const std::u16string& text) override {
        ++setFieldCalls;
        fields[controlId] = text;
    }
    int RowCount() override { return static_cast<int>(rows.size()); }
    std::u16string RowFileValue(int row) override { return rows.at(static_cast<size_t>(row)); }
    void SetRowFileValue(int row, const std::u16string& value) override {
        rows.at(static_cast<size_t>(row)) = value;
    }
    void ShowMessage(const std::u16string& text, const std::u16string& caption,
                     MessageIcon icon) override {
        messages.push_back({text, caption, icon});
    }
    bool AskYesNo(const std::u16string& text, const std::u16string& caption) override {
        questions.push_back({text, caption, MessageIcon::Error});
        if (whileAsking) {
            whileAsking();  // what another program does while the question is open
        }
        return answer;
    }
    std::function<void()> whileAsking;
};
