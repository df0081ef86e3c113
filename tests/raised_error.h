/*
 * Turns an action's PlatformError into a gtest result, so that one expression checks both that the
 * error came and what its message names.
 */
#pragma once

#include "platform/platform_error.h"

#include <gtest/gtest.h>

#include <QString>

#include <initializer_list>

// Whether action raises a PlatformError whose message names every one of
// words: EXPECT_TRUE(raisesErrorNaming([&] { ... }, {"bad.dat", "UTF-8"})).
template <typename Action>
::testing::AssertionResult raisesErrorNaming(Action&& action, std::initializer_list<QString> words)
{
    try {
        // Only a PlatformError is caught here; an exception of another type passes through to the
        // caller.
        action();
    } catch (const PlatformError& error) {
        for (const QString& word : words) {
            if (!error.message().contains(word)) {
                return ::testing::AssertionFailure() << "the error \"" << error.message().toStdString()
                                                     << "\" does not name \"" << word.toStdString() << '"';
            }
        }
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no error raised";
}
