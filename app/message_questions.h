#pragma once
// A question with answers of its own, for choices that yes and no cannot
// name ("Recompose and Save", "Save the Text as It Is", "Cancel").

#include <QString>
#include <QStringList>

class QWidget;

namespace corvane {

// Asks over over; the first answer is the default (Enter), the last one Cancel
// (Escape and the close box). Returns the index of the answer chosen, -1 when
// the question was closed without one.
int AskChoice(QWidget& over, const QString& question, const QStringList& answers);

}  // namespace corvane
