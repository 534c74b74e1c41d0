#pragma once
// The pictures, icons and sound built into the programs, and the check that they are all there.

#include <QIcon>
#include <QString>
#include <QStringList>

// The screen saver's pictures and sound.
inline const QString kFondoBurbujas = QStringLiteral(":/salvapantallas/gotasc.jpg"); // 128 x 121
inline const QString kFondoFijo = QStringLiteral(":/salvapantallas/fondofijo.bmp");  // 59 x 54, 16 colours
inline const QString kBarraTanqueIzq =
    QStringLiteral(":/salvapantallas/barratanque_izq.png"); // left end of a bar
inline const QString kBarraTanqueDer =
    QStringLiteral(":/salvapantallas/barratanque_der.png"); // right end of a bar
inline const QString kLogoKVT = QStringLiteral(":/salvapantallas/logokvt.png");
inline const QString kFotoDeStock = QStringLiteral(":/salvapantallas/fulvo.jpg");
// The bubbling sound (the screen saver's WAVE resource 101): 8-bit mono PCM, 8,000 samples a second.
inline const QString kSonidoBurbujas = QStringLiteral(":/salvapantallas/burbujas.wav");

// The icon of a program: "abisora", "halvex" or "instalador", in every size that is carried.
QIcon Icono_Programa(const QString& programa);

// Resource paths that the screen saver needs; each must be present and decode.
QStringList Recursos_Del_Salvapantallas();

// True when every path names a resource that is present and decodes (a picture, or a RIFF/WAVE image).
bool Recursos_Integros(const QStringList& rutas);
