/*
 * Replaces an index outside the list with -1, Qt's empty selection.
 */
#include "widgets/selector_index.h"

#include <QComboBox>

void setSelectorIndex(QComboBox* selector, int index)
{
    selector->setCurrentIndex(index >= 0 && index < selector->count() ? index : -1);
}
