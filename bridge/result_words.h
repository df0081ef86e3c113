#pragma once

#include <QString>

// The words the scripts write: dhcpEnabled.dat's for automatic addressing,
// and the result files' for success. The scripts' copies are DHCP_ON and
// RESULT_SUCCESS in work/script_common.sh.
namespace ResultWords {
inline const QString dhcpEnabled = QStringLiteral("有効");
inline const QString success = QStringLiteral("成功");
} // namespace ResultWords
