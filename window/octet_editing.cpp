/*
 * Turns a mask's text tokens into flags for the editable octets, then derives from those flags
 * whether the change is available.
 */
#include "window/octet_editing.h"

#include "bridge/text_compare.h"

bool isHostPartToken(const QString& maskToken)
{
    return compareText(maskToken, QStringLiteral("0")) >= 0 && compareText(maskToken, QStringLiteral("255")) < 0;
}

bool changeAllowedFor(const std::array<bool, 4>& octetEnabled)
{
    const auto& e = octetEnabled;
    return (!e[0] && !e[1] && !e[2] && e[3]) || (!e[0] && !e[1] && e[2] && e[3]) || (!e[0] && e[1] && e[2] && e[3]) ||
        (e[0] && e[1] && e[2] && e[3]);
}

OctetEditing decideOctetEditing(const QStringList& maskTokens)
{
    OctetEditing editing;
    if (maskTokens.size() != 4) {
        return editing;
    }
    for (int octet = 0; octet < 4; ++octet) {
        editing.octetEnabled[octet] = isHostPartToken(maskTokens.at(octet));
    }
    // Tokens 255, 255, 240, 0 give 0011 and allow the change; 255, 0, 255, 0 give 0101 and do not.
    editing.changeEnabled = changeAllowedFor(editing.octetEnabled);
    return editing;
}
