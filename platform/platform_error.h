#pragma once

#include <QString>
#include <stdexcept>

// The one error class of the platform layer. Its message is Japanese and
// names the file or value concerned; the start-up handler and the slot guard
// show it to the user, nothing else catches it.
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const QString& message);

    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

// Raises the error for a line or token index that a list does not have;
// where names the list (a file, the address in a file), or is empty.
[[noreturn]] void raiseIndexOutOfRange(qsizetype index, const QString& where);
