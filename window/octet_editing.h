#pragma once

#include <QString>
#include <QStringList>

#include <array>

// Which octet selectors and whether "変更" are available for a mask.
struct OctetEditing {
    std::array<bool, 4> octetEnabled{};
    bool changeEnabled = false;

    bool operator==(const OctetEditing&) const = default;
};

// A mask token leaves its octet to the host when, compared as text, it is at
// least "0" and below "255". For texts of digits that is their order from the
// left, so "3" counts as above "255" and "1000" as below.
bool isHostPartToken(const QString& maskToken);

// "変更" is available only when the editable octets form one run that ends at
// the fourth octet: 0001, 0011, 0111 or 1111.
bool changeAllowedFor(const std::array<bool, 4>& octetEnabled);

// Applies both rules to the tokens of a mask file; a mask that is not exactly
// four tokens allows no editing at all.
OctetEditing decideOctetEditing(const QStringList& maskTokens);
