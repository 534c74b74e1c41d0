#pragma once
// The about box that the screen saver's options dialog and the downloader's window show when the
// user types "?".

#include <QIcon>
#include <QString>

class QWidget;

// The program's title and the further text of its about box.
struct TextosAcercaDe
{
    QString Titulo;
    QString Texto;
};

TextosAcercaDe Textos_Acerca_De_Salvapantallas();
TextosAcercaDe Textos_Acerca_De_Descargador();

// Shows the about box with the given texts and icon, modal to `duenio`, and returns when the user
// closes it.
void Mostrar_Acerca_De(QWidget* duenio, const TextosAcercaDe& textos, const QIcon& icono);
