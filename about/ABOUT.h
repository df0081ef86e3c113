#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

// The About box: created hidden at start and shown modally on demand, the
// same window every time, centred on the screen. Enter closes it through
// OKButton; Esc does nothing.
class TAboutBox : public QDialog {
    Q_OBJECT

public:
    explicit TAboutBox(QWidget* parent = nullptr);

    void OKButtonClick(QObject* sender);
    void setVisible(bool visible) override;

    QFrame* Panel1 = nullptr;
    QLabel* ProgramIcon = nullptr;
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* Copyright = nullptr;
    QPushButton* OKButton = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
