/*
 * Turns an errno value into a message through one switch, where related codes share a text and
 * unlisted ones fall back to strerror, decoded from the locale's encoding.
 */
#include "platform/system_error_text.h"

#include <cerrno>
#include <cstring>

QString systemErrorText(int error)
{
    switch (error) {
    case ENOENT: return QStringLiteral("ファイルまたはフォルダが見つかりません");
    case EACCES:
    case EPERM: return QStringLiteral("アクセスが拒否されました");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("ディスクの空き容量が足りません");
    case EROFS: return QStringLiteral("読み取り専用のファイルシステムです");
    case ENOTDIR: return QStringLiteral("パスの途中がフォルダではありません");
    case EISDIR: return QStringLiteral("フォルダです");
    default: return QString::fromLocal8Bit(std::strerror(error));
    }
}
