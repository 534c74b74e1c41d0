#pragma once
// The hidden picture form: the organisation's logo and the stock photo, shown whenever a tesvo has
// no photo of its own, and the program's icon. It is loaded when first used and unloaded with the
// saver window.

#include "saver/Controles.h"

#include <QWidget>

class frmFotos : public QWidget
{
    Q_OBJECT
public:
    // The form, loaded now if it is not loaded.
    static frmFotos* Instancia();
    // Unloads the form; the next use loads it again.
    static void Descargar();
    static bool Cargado();

    Imagen* imgLogoKVT;
    Imagen* imgfulvo;

private:
    frmFotos();
};
