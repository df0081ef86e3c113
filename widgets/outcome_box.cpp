/*
 * Turns an outcome into a caption and style bits, then waits in the message box until it is
 * closed.
 */
#include "widgets/outcome_box.h"

#include "widgets/message_box.h"

namespace {

struct OutcomeBox {
    QString caption;
    unsigned style;
};

OutcomeBox boxFor(Outcome outcome)
{
    using namespace MessageBoxStyle;
    switch (outcome) {
    // The bits combine to 0x1040: 0x1000 for system-modal, 0x40 for the icon and 0 for OK.
    case Outcome::Done: return {QStringLiteral("情報"), SystemModal | IconInformation | Ok};
    case Outcome::Failed: return {QStringLiteral("エラー"), SystemModal | IconError | Ok};
    case Outcome::Warning: return {QStringLiteral("警告"), SystemModal | IconWarning | Ok};
    }
    // Reached only by a value outside the three enumerators: no caption, no icon.
    return {QString(), SystemModal};
}

} // namespace

void showOutcome(QWidget* owner, Outcome outcome, const QString& text)
{
    const OutcomeBox box = boxFor(outcome);
    showMessageBox(owner, text, box.caption, box.style);
}
