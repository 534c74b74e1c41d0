#pragma once
// A private X server (Xvfb) for tests that start the real programs on a display.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

class ServidorX
{
public:
    // Starts Xvfb with one screen of the given size; Disponible() tells whether it came up.
    explicit ServidorX(int ancho = 1024, int alto = 768);
    ~ServidorX();
    ServidorX(const ServidorX&) = delete;
    ServidorX& operator=(const ServidorX&) = delete;

    bool Disponible() const { return !pantalla_.isEmpty(); }
    // ":N", the value for DISPLAY.
    QString Pantalla() const { return pantalla_; }
    // `base` with DISPLAY set to this server and the offscreen platform removed.
    QProcessEnvironment Entorno(QProcessEnvironment base) const;

private:
    QProcess xvfb_;
    QString pantalla_;
};
