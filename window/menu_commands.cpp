// The main menu's commands.
#include "window/Unit1.h"

#include "about/ABOUT.h"

void TForm1::N2Click(QObject* /*sender*/)
{
    close();
}

void TForm1::N4Click(QObject* /*sender*/)
{
    if (AboutBox != nullptr) {
        AboutBox->exec();
    }
}
