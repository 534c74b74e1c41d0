#pragma once
// A saver window loaded for one test, with private settings.

#include "common/Entorno.h"
#include "saver/frmFotos.h"
#include "saver/frmSSaver.h"
#include "saver/mSSaver.h"
#include "saver/modNoFlickScroll.h"
#include "shared/wSSaver.h"

#include <QPointer>
#include <gtest/gtest.h>

#include <map>

// The whole background buffer, wherever the window's composition keeps it.
inline QImage Todo(const FondoEnMemoria& buffer)
{
    return buffer.Parte(QRect(0, 0, buffer.bmWidth, buffer.bmHeight));
}

class ConVentana : public ::testing::Test
{
protected:
    // Stores the given user settings, sets the launch state and loads the window.
    frmSSaver* Cargar(qint32 modo, int ancho, int alto, const std::map<QString, QString>& ajustes = {})
    {
        for (const auto& [nombre, texto] : ajustes)
            Grabar_Registro(Ambito::Usuario, kClaveAbisora, nombre, texto);
        Modo = modo;
        RectPantalla = {0, 0, ancho, alto};
        VentanaPreview = 0;
        VentanaAnfitriona = 0;
        ventana = new frmSSaver;
        ventana->resize(ancho, alto); // placed before its load, as the entry does
        ventana->Form_Load();
        return ventana;
    }

    QString Ajuste(const QString& nombre)
    {
        QString texto;
        Leer_Registro(Ambito::Usuario, kClaveAbisora, nombre, texto);
        return texto;
    }

    void TearDown() override
    {
        delete ventana.data();
        frmFotos::Descargar();
    }

    Entorno entorno;
    QPointer<frmSSaver> ventana;
};
