// The settings group against the real registry: what the group writes is what reg.exe reads, and what
// reg.exe writes, of every kind, is what the group reads.
#include "Comun.h"

#include "platform/settings.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// A key of its own for each run, removed afterwards.
class Registro : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A random number in the key name keeps runs from sharing or clobbering each other's
        // values.
        clave =
            QStringLiteral("SOFTWARE\\KVT\\Prueba Abisora %1").arg(QRandomGenerator::global()->generate());
    }
    void TearDown() override
    {
        // Deleted from both roots because cases write to both scopes; a failed delete of a key
        // that was never made is ignored.
        for (const char* raiz : {"HKCU\\", "HKLM\\"})
            Correr(QStringLiteral("reg.exe"),
                   {QStringLiteral("delete"), QLatin1String(raiz) + clave, QStringLiteral("/f")});
    }
    QString clave;
};

struct CasoEscrito
{
    // The scope and raiz of a case must name the same store: Usuario with HKCU, Maquina with HKLM.
    Ambito ambito;
    const char* raiz;
    const char* nombre;
    QString texto;
};

TEST_F(Registro, WhatTheGroupWritesRegReadsAsAString)
{
    const CasoEscrito casos[] = {
        {Ambito::Usuario, "HKCU\\", "SitioWeb", QStringLiteral("http://127.0.0.1:8080/tesvos")},
        {Ambito::Maquina, "HKLM\\", "DirectorioArchivos", QStringLiteral("C:\\Archivos de programa\\KVTSS")},
        {Ambito::Usuario, "HKCU\\", "FontName", QStringLiteral("Comic Sans MS")},
        {Ambito::Usuario, "HKCU\\", "Acentos", QStringLiteral("Añoranza del océano")},
        {Ambito::Usuario, "HKCU\\", "Blanco", QStringLiteral(" ")},
    };
    for (const CasoEscrito& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        ASSERT_TRUE(GrabarValor(caso.ambito, clave, caso.nombre, caso.texto));
        const auto [tipo, datos] = ConsultarReg(QLatin1String(caso.raiz) + clave, caso.nombre);
        EXPECT_EQ(tipo, "REG_SZ");
        // The reg.exe text is compared trimmed, so the single-blank case passes even if reg's
        // output loses the blank; the group's own read below is compared exactly.
        EXPECT_EQ(datos.trimmed(), caso.texto.trimmed());
        const ValorGuardado leido = LeerValor(caso.ambito, clave, caso.nombre);
        EXPECT_EQ(leido.tipo, TipoValor::Texto);
        EXPECT_EQ(leido.texto, caso.texto);
    }
    // Several values of one key in one write; a name written twice keeps the later text.
    ASSERT_TRUE(GrabarValores(
        Ambito::Usuario, clave,
        {{"SizeLetra", "12"}, {"FontBold", "TRUE"}, {"SizeLetra", "14"}, {"FontItalic", "FALSE"}}));
    // SizeLetra was given twice in one write, 12 then 14, and the later one is what remains.
    EXPECT_EQ(ConsultarReg("HKCU\\" + clave, "SizeLetra").second, "14");
    EXPECT_EQ(ConsultarReg("HKCU\\" + clave, "FontBold").second, "TRUE");
    EXPECT_EQ(ConsultarReg("HKCU\\" + clave, "FontItalic").second, "FALSE");
    // Writing again replaces the value.
    ASSERT_TRUE(GrabarValor(Ambito::Usuario, clave, "SitioWeb", "http://otro"));
    EXPECT_EQ(LeerValor(Ambito::Usuario, clave, "SitioWeb").texto, "http://otro");
}

struct CasoLeido
{
    const char* nombre;
    // Such cases are never written, so reading them tests the absent result.
    const char* tipoReg; // nullptr: the value is not written
    const char* datos;
    TipoValor tipo;
    QString texto;
};

TEST_F(Registro, WhatRegWritesTheGroupReadsByKind)
{
    const CasoLeido casos[] = {
        {"Texto", "REG_SZ", "Abisora", TipoValor::Texto, "Abisora"},
        {"Expandible", "REG_EXPAND_SZ", "%SystemRoot%\\x", TipoValor::Texto, "%SystemRoot%\\x"},
        {"Numero", "REG_DWORD", "42", TipoValor::Numero, "42"},
        {"NumeroAlto", "REG_DWORD", "4294967295", TipoValor::Numero, "-1"},
        {"Binario", "REG_BINARY", "0102", TipoValor::Otro, ""},
        {"Vacio", "REG_SZ", "", TipoValor::Texto, ""},
        {"Ausente", nullptr, nullptr, TipoValor::Ausente, ""},
    };
    for (const CasoLeido& caso : casos) {
        if (!caso.tipoReg)
            continue;
        // /f lets reg.exe overwrite without asking, so the command never waits for input.
        ASSERT_EQ(Correr("reg.exe", {"add", "HKCU\\" + clave, "/v", caso.nombre, "/t", caso.tipoReg, "/d",
                                     caso.datos, "/f"})
                      .codigo,
                  0)
            << caso.nombre;
    }
    for (const CasoLeido& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const ValorGuardado leido = LeerValor(Ambito::Usuario, clave, caso.nombre);
        EXPECT_EQ(leido.tipo, caso.tipo);
        EXPECT_EQ(leido.texto, caso.texto);
        // The machine scope is another store.
        EXPECT_EQ(LeerValor(Ambito::Maquina, clave, caso.nombre).tipo, TipoValor::Ausente);
    }
    // A missing subkey reads as absent, the same as a missing value in a key that exists.
    EXPECT_EQ(LeerValor(Ambito::Usuario, clave + "\\NoExiste", "Texto").tipo, TipoValor::Ausente);
}

} // namespace
