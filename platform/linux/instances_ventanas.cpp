// A copy with windows brings them to the front when another copy asks for it by title. Installed
// when the program starts (or when the module that holds its windows is loaded): every program that
// links the window part of this group also links this file.

#include "platform/linux/instances_sistema.h"

#include <QApplication>
#include <QWidget>

namespace {

void TraerVentanasAlFrente()
{
    for (QWidget* ventana : QApplication::topLevelWidgets()) {
        if (!ventana->isVisible())
            continue;
        if (ventana->isMinimized())
            ventana->showNormal();
        ventana->raise();
        ventana->activateWindow();
    }
}

bool Instalar()
{
    platform::FijarAccionAlFrente(&TraerVentanasAlFrente);
    return true;
}

} // namespace

// Named so that the build can make every program with windows link this file.
extern "C" const bool abisora_al_frente_ventanas = Instalar();
