#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

// Records every message logged while it lives (category, level, text)
// instead of printing it; the handler before it comes back.
class LogRecorder {
public:
    struct Message {
        QtMsgType type;
        QString category;
        QString text;
    };

    LogRecorder()
    {
        messages().clear();
        previous_ = qInstallMessageHandler(&LogRecorder::record);
    }
    ~LogRecorder() { qInstallMessageHandler(previous_); }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    static std::vector<Message>& messages()
    {
        static std::vector<Message> recorded;
        return recorded;
    }

    // The texts logged under category, in order.
    static QStringList texts(const QString& category)
    {
        QStringList found;
        for (const Message& message : messages()) {
            if (message.category == category) {
                found.append(message.text);
            }
        }
        return found;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        messages().push_back({type, QString::fromLatin1(context.category), text});
    }
    QtMessageHandler previous_ = nullptr;
};
