#pragma once

#include "widgets/message_box.h"

#include <vector>

// Records every message box, the standard error display included, instead of
// showing it, for as long as it lives; the handler before it comes back.
class MessageBoxRecorder {
public:
    MessageBoxRecorder() :
        previous_(setMessageBoxHandler([this](const MessageBoxRequest& request) {
            boxes.push_back(request);
            return MessageBoxResultOk;
        }))
    {
    }
    ~MessageBoxRecorder() { setMessageBoxHandler(previous_); }
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    std::vector<MessageBoxRequest> boxes;

private:
    MessageBoxHandler previous_;
};
