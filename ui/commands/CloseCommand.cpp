/*
 * Decides whether closing goes ahead; the || puts the question only when Unsaved reports work to
 * lose.
 */
#include "ui/commands/CloseCommand.h"

namespace {

constexpr char16_t kCloseWithUnsavedWork[] =
    u"Przypisania i pola, które nie zostały zapisane w zestawie, zostaną utracone. "
    u"Zamknąć program?";

}  // namespace

bool MayClose(CommandWindow& window) {
    return !window.Unsaved() || window.Ask(kCloseWithUnsavedWork);
}
