#pragma once
// What the installer's tests share: private home and settings folders, an installer folder holding
// small stand-ins for the files to install, and a system folder inside the test's own folder.

#include "common/Entorno.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <ostream>

// Texts in failure messages as text.
inline void PrintTo(const QString& texto, std::ostream* os)
{
    *os << '"' << texto.toStdString() << '"';
}

class Instalacion : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The installer's folder, the system folder, and a files folder of the test's own.
    QString Origen() const { return entorno.Raiz() + QStringLiteral("/origen"); }
    QString Sistema() const { return entorno.Raiz() + QStringLiteral("/sistema"); }
    // A file of the installation folder, as the file system names it.
    static QString Instalado(const QString& archivo);

    // Puts a stand-in for `archivo` into the installer's folder: a small script for the programs.
    void PonerEnOrigen(const QString& archivo, const QByteArray& contenido = {});
    // The three files a build ships with, plus the page-check tool.
    void PonerTodoEnOrigen();

    Entorno entorno;
};

// Runs desktop-file-validate on a file; its output when the file is not valid, else empty text.
QString ErroresDeValidacion(const QString& archivo);

// The program and its arguments of a desktop entry's Exec key, unquoted as a launcher does.
QStringList ComandoDeEntrada(const QString& archivoEntrada);
