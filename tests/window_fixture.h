#pragma once

#include "window/Unit1.h"
#include "message_box_recorder.h"
#include "temporary_work_folder.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

// Failed expectations print texts as texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// A temporary start folder with work/ and fixture scripts in place of the
// adapter scripts. Each fixture script logs its run to runs.log, keeps a copy
// of the address it was given, and copies the canned exchange files for that
// run (canned/NAME.N/, else canned/NAME.after.OTHER/ once OTHER has run,
// else canned/NAME/) into work/data/. Message boxes are
// recorded instead of shown. Every test fails when two scripts ran at once.
class WindowTest : public ::testing::Test {
protected:
    WindowTest();
    ~WindowTest() override;
    void TearDown() override;

    // Canned exchange file for a script; run 0 means every run without its own.
    void canned(const QString& script, const QString& file, const QByteArray& bytes, int run = 0) const;
    // LEASE is leaseComplete.dat: by default no lease that brought all its
    // profile takes.
    void cannedConfiguration(const QByteArray& ip, const QByteArray& mask, const QByteArray& gateway,
                             const QByteArray& dns, const QByteArray& dhcp, int run = 0,
                             const QByteArray& lease = "\r\n") const;
    // The configuration a script gives on every run once another script has run.
    void cannedAfter(const QString& script, const QString& after, const QString& file, const QByteArray& bytes) const;
    void cannedConfigurationAfter(const QString& after, const QByteArray& ip, const QByteArray& mask,
                                  const QByteArray& gateway, const QByteArray& dns, const QByteArray& dhcp,
                                  const QByteArray& lease = "\r\n") const;
    void cannedResult(const QString& script, const QByteArray& word, int run = 0) const;
    void cannedAdapterList(const QByteArray& bytes) const;

    // A second start: the data folder as a finished first run left it.
    void rememberAdapters(const QByteArray& list, const QByteArray& index) const;

    std::unique_ptr<TForm1> makeForm();
    // A form with adapter 1 chosen by the user and the run log cleared.
    std::unique_ptr<TForm1> makeFormWithAdapterChosen();

    void chooseAdapter(TForm1& form, int index) const;
    QStringList runs() const;
    void clearRuns() const;
    std::optional<QByteArray> data(const QString& file) const;
    std::optional<QByteArray> given(const QString& script, int run) const;

    static std::string octets(const TForm1& form);

    // Exactly one box was shown, with this text, caption and raw style bits.
    ::testing::AssertionResult onlyBox(const QString& text, const QString& caption, unsigned style) const;
    static std::string enabledPattern(const TForm1& form);

    TemporaryWorkFolder folder;

private:
    MessageBoxRecorder recorder_;

protected:
    std::vector<MessageBoxRequest>& boxes = recorder_.boxes;
};
