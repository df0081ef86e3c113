// The main menu's commands.
#include "window/Unit1.h"

#include "about/ABOUT.h"

void TForm1::N2Click(QObject* /*sender*/)
{
    close();
}

void TForm1::N4Click(QObject* /*sender*/)
{
    aboutBox()->exec();
}

// The box is built on the first call and reused afterwards; until then AboutBox stays null.
TAboutBox* TForm1::aboutBox()
{
    if (AboutBox == nullptr) {
        AboutBox = new TAboutBox(this);
    }
    return AboutBox;
}
