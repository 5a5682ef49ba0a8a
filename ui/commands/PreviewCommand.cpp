/*
 * Plays a row's sound through the window's preview and shows the failure text, if there is one.
 */
#include "ui/commands/PreviewCommand.h"

void PreviewCommand(CommandWindow& window, int row) {
    const std::u16string failure = window.Preview().Play(window.List(), row);
    if (!failure.empty()) {
        window.Tell(failure, MessageIcon::Error);
    }
}
