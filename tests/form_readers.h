#pragma once

#include "window/Unit1.h"

#include <QComboBox>
#include <QString>

// The address the four octet selectors show, as "a.b.c.d" (-1 for a
// selector that selects nothing).
inline QString shownAddress(const TForm1& form)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(form.ComboBox2->currentIndex())
        .arg(form.ComboBox3->currentIndex())
        .arg(form.ComboBox4->currentIndex())
        .arg(form.ComboBox5->currentIndex());
}
