#pragma once

class QComboBox;

// Selects item index of a drop-down list; an index that names no item
// selects nothing.
void setSelectorIndex(QComboBox* selector, int index);
