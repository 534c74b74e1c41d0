#include "saver/frmFotos.h"

#include "resources/recursos.h"

#include <QPointer>

namespace {
// Cleared by Qt when the form is deleted, by Descargar or by whoever closes every window.
QPointer<frmFotos> cargado;
}

frmFotos::frmFotos()
{
    setObjectName(QStringLiteral("frmFotos"));
    setWindowIcon(Icono_Programa(QStringLiteral("abisora")));
    imgLogoKVT = new Imagen(QStringLiteral("imgLogoKVT"), this, {120, 120, 735, 735});
    imgLogoKVT->PonerPicture(QImage(kLogoKVT));
    imgfulvo = new Imagen(QStringLiteral("imgfulvo"), this, {960, 120, 4965, 4965});
    imgfulvo->PonerPicture(QImage(kFotoDeStock));
}

frmFotos* frmFotos::Instancia()
{
    if (!cargado)
        cargado = new frmFotos;
    return cargado;
}

void frmFotos::Descargar()
{
    delete cargado.data();
}

bool frmFotos::Cargado()
{
    return cargado != nullptr;
}
