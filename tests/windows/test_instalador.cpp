// The installer's wizard run to its end inside the Wine prefix: the programs in the files folder and the
// system folder, the screen saver made the active one in the registry and in system.ini, and shortcuts
// that lead to the installed files.
#include "Comun.h"

#include "common/Entorno.h"
#include "installer/Form1.h"
#include "installer/Instalar.h"
#include "platform/screensaver.h"
#include "platform/settings.h"
#include "platform/shortcuts.h"
#include "platform/windows/cuentas.h"
#include "shared/Opciones.h"
#include "shared/wSSaver.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <windows.h>

#include <objbase.h>
#include <shobjidl.h>

namespace {

const QString kGrupo = QStringLiteral("KVT - Abisora");

// Where a shortcut file leads.
QString Destino(const QString& archivo)
{
    QString resultado;
    IShellLinkA* vinculo = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                  reinterpret_cast<void**>(&vinculo))))
        return resultado;
    IPersistFile* persistente = nullptr;
    if (SUCCEEDED(vinculo->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persistente)))) {
        if (SUCCEEDED(persistente->Load(archivo.toStdWString().c_str(), STGM_READ))) {
            char ruta[MAX_PATH + 1] = {};
            if (SUCCEEDED(vinculo->GetPath(ruta, MAX_PATH, nullptr, 0)))
                resultado = QString::fromLocal8Bit(ruta);
        }
        persistente->Release();
    }
    vinculo->Release();
    return resultado;
}

QString Igualable(const QString& ruta)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QDir::fromNativeSeparators(ruta))).toLower();
}

TEST(Instalador, TheWizardLeavesRegistrySystemIniAndShortcuts)
{
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const QTemporaryDir raiz;
    const QString origen = raiz.path() + QStringLiteral("/origen");
    for (const char* archivo : {"Abisora.scr", "Halvex.exe", "Leeme.txt", "Instalador.exe"})
        EscribirArchivo(origen + QLatin1Char('/') + QLatin1String(archivo),
                        QByteArray("contenido de ") + archivo);
    Fijar_Carpeta_Instalador(origen);
    const QString carpeta =
        QDir::toNativeSeparators(raiz.path() + QStringLiteral("/Archivos de programa/KVTSS"));
    // An older installation kept the removal's program in the files folder, where every user may write.
    EscribirArchivo(carpeta + "\\Instalador.exe", "de una instalacion anterior");
    // An earlier installation recorded this folder, so the wizard proposes it.
    ASSERT_TRUE(
        platform::GrabarValor(Ambito::Maquina, kClaveAbisora, QStringLiteral("DirectorioArchivos"), carpeta));
    const QString sistema = platform::CarpetaSistema();
    const QString vinculos[][2] = {
        {platform::ArchivoVinculo("..\\..\\Desktop", "Actualizar Abisora"), carpeta + "\\Halvex.exe"},
        {platform::ArchivoVinculo("..\\..\\Desktop", "Abisora"), sistema + "\\Abisora.scr"},
        {platform::ArchivoVinculo("..\\..\\Desktop", "Leeme del Abisora"), carpeta + "\\Leeme.txt"},
        {platform::ArchivoVinculo("..", "Actualizar Abisora"), carpeta + "\\Halvex.exe"},
        {platform::ArchivoVinculo("..", "Abisora"), sistema + "\\Abisora.scr"},
        {platform::ArchivoVinculo(kGrupo, "Actualizar Abisora"), carpeta + "\\Halvex.exe"},
        {platform::ArchivoVinculo(kGrupo, "Abisora"), sistema + "\\Abisora.scr"},
        {platform::ArchivoVinculo(kGrupo, "Leeme del Abisora"), carpeta + "\\Leeme.txt"},
    };
    for (const auto& [vinculo, destino] : vinculos)
        QFile::remove(vinculo);

    {
        Form1 ventana;
        ventana.show();
        QTest::mouseClick(ventana.Command1, Qt::LeftButton);
        QTest::mouseClick(ventana.Command1, Qt::LeftButton);
        ASSERT_EQ(ventana.Command1->text(), "FIN");
    }
    Fijar_Carpeta_Instalador({});

    // The files.
    for (const char* archivo : {"Abisora.scr", "Halvex.exe", "Leeme.txt"})
        EXPECT_EQ(LeerArchivo(carpeta + QLatin1Char('\\') + QLatin1String(archivo)),
                  QByteArray("contenido de ") + archivo)
            << archivo;
    EXPECT_EQ(LeerArchivo(sistema + "\\Abisora.scr"), "contenido de Abisora.scr");
    // The removal's program only where administrators alone may write, and the entry runs it from there.
    const QString desinstalador = sistema + "\\AbisoraDesinstalar.exe";
    EXPECT_EQ(LeerArchivo(desinstalador), "contenido de Instalador.exe");
    EXPECT_FALSE(QFileInfo::exists(carpeta + "\\Instalador.exe"));
    const QString entrada =
        "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + kIdDesinstalacion;
    EXPECT_EQ(ConsultarReg(entrada, "UninstallString").second,
              '"' + desinstalador + "\" /DESINSTALAR /D=" + carpeta);
    EXPECT_EQ(ConsultarReg(entrada, "QuietUninstallString").second,
              '"' + desinstalador + "\" /DESINSTALAR /S /D=" + carpeta);
    for (const char* sub : {"htmtesvo", "fototesv", "fondos", "Botones", "Varios"})
        EXPECT_TRUE(QFileInfo(carpeta + QLatin1Char('\\') + QLatin1String(sub)).isDir()) << sub;

    // The active screen saver, by its short path, in the registry and in system.ini; the files folder.
    const QString corta = platform::RutaCorta(sistema + "\\Abisora.scr");
    EXPECT_FALSE(corta.contains(QLatin1Char(' ')));
    EXPECT_EQ(ConsultarReg("HKCU\\Control Panel\\Desktop", "SCRNSAVE.EXE").second, corta);
    EXPECT_EQ(ConsultarReg("HKCU\\Control Panel\\Desktop", "ScreenSaveActive").second, "1");
    EXPECT_EQ(ConsultarReg("HKU\\.DEFAULT\\Control Panel\\Desktop", "SCRNSAVE.EXE").second, corta);
    char windows[MAX_PATH + 1] = {};
    ::GetWindowsDirectoryA(windows, MAX_PATH);
    const QByteArray systemIni = QByteArray(windows) + "\\system.ini";
    for (const char* seccion : {"boot", "root"}) {
        char leido[MAX_PATH + 1] = {};
        ::GetPrivateProfileStringA(seccion, "SCRNSAVE.EXE", "", leido, MAX_PATH, systemIni.constData());
        EXPECT_EQ(QString::fromLocal8Bit(leido), corta) << "system.ini " << seccion;
        ::GetProfileStringA(seccion, "SCRNSAVE.EXE", "", leido, MAX_PATH);
        EXPECT_EQ(QString::fromLocal8Bit(leido), corta) << "win.ini " << seccion;
    }
    EXPECT_EQ(ConsultarReg("HKLM\\" + kClaveAbisora, "DirectorioArchivos").second, carpeta);

    // Every other user gets the screen saver at their next sign-in, through Active Setup.
    for (const QString& clave : platform::ClavesActiveSetup(kIdDesinstalacion)) {
        EXPECT_EQ(ConsultarReg("HKLM\\" + clave, "IsInstalled").second, "0x1") << clave.toStdString();
        EXPECT_TRUE(
            ConsultarReg("HKLM\\" + clave, "StubPath").second.contains(QLatin1String("reg.exe\" add")))
            << clave.toStdString();
    }

    // Every shortcut, each leading to its installed file.
    for (const auto& [vinculo, destino] : vinculos) {
        SCOPED_TRACE(vinculo.toStdString());
        ASSERT_TRUE(QFileInfo(vinculo).isFile());
        EXPECT_EQ(Igualable(Destino(vinculo)), Igualable(destino));
    }
    // The recorded folder of this test would be taken by the programs run later in the same prefix.
    Correr("reg.exe", {"delete", "HKLM\\" + kClaveAbisora, "/v", "DirectorioArchivos", "/f"});
    platform::QuitarActivacionAlIniciarSesion(kIdDesinstalacion);
    platform::QuitarRegistroDesinstalacion(kIdDesinstalacion);
    QFile::remove(desinstalador);
}

} // namespace
