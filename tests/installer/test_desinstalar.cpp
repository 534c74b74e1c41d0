// The removal: every step of an installation undone, a screen saver chosen since kept, files of the
// user's own kept, and a second removal that finds nothing to do.
#include "Instalacion.h"

#include "installer/Desinstalar.h"
#include "installer/Instalar.h"
#include "installer/ShortcutMaker.h"
#include "platform/screensaver.h"
#include "platform/settings.h"
#include "platform/shortcuts.h"
#include "platform/system.h"
#include "shared/Opciones.h"
#include "shared/wSSaver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class Desinstalacion : public Instalacion
{
protected:
    // An installation as the wizard makes it with every shortcut block, and a downloaded tesvo.
    void Instalar_Todo()
    {
        PonerTodoEnOrigen();
        PonerEnOrigen(kProgramaInstalador);
        Crear_Directorios();
        Copiar_Programas();
        ASSERT_TRUE(Programas_Copiados());
        Activar_Salvapantallas();
        Registrar_Desinstalacion();
        for (BloqueIconos bloque : {BloqueIconos::Escritorio, BloqueIconos::Inicio, BloqueIconos::Programas})
            Agregar_Iconos(bloque);
        EscribirArchivo(Instalado("htmtesvo/indetes1-10/tesvo001.htm"), "pagina");
        EscribirArchivo(Instalado("Abisora.ini"), "[Principal]\n");
        ASSERT_TRUE(QFileInfo::exists(platform::ArchivoVinculo(kGrupoProgramas, "Abisora")));
    }

    // What an installation leaves that is still there.
    QStringList Restos() const
    {
        QStringList restos;
        for (const QString& ruta :
             {platform::ArchivoVinculo("..\\..\\Desktop", "Actualizar Abisora"),
              platform::ArchivoVinculo("..", "Abisora"),
              platform::ArchivoVinculo(kGrupoProgramas, "Leeme del Abisora"),
              platform::RutaLocal(Sistema() + "/Abisora.scr"), Instalado("Halvex.exe"), Instalado("htmtesvo"),
              Instalado("Abisora.ini"), Instalado(kProgramaInstalador),
              platform::RutaLocal(Programa_Desinstalador())}) {
            // A link whose target is gone (the system folder's link on Linux) is still there; on
            // Windows isSymLink() would say so of any name ending in .lnk, which isSymbolicLink() does
            // not.
            if (QFileInfo::exists(ruta) || QFileInfo(ruta).isSymbolicLink())
                restos << ruta;
        }
        if (platform::LeerValor(Ambito::Maquina, kClaveAbisora, "DirectorioArchivos").tipo !=
            platform::TipoValor::Ausente)
            restos << "DirectorioArchivos";
        return restos;
    }
};

TEST_F(Desinstalacion, UndoesEveryStepAndTheFolderGoesWhenNothingElseIsInIt)
{
    Instalar_Todo();
    ASSERT_TRUE(QFileInfo::exists(platform::RutaLocal(Programa_Desinstalador())));
    // A copy of the installer that an older installation kept in the files folder goes too.
    EscribirArchivo(Instalado(kProgramaInstalador), "de una instalacion anterior");
    Desinstalar();
    EXPECT_TRUE(FallosDesinstalacion.isEmpty());
    EXPECT_EQ(Restos(), QStringList());
    EXPECT_FALSE(QFileInfo::exists(Instalado("")));
    EXPECT_FALSE(Quedo_Carpeta());

    // A second removal finds nothing and ends well.
    Desinstalar();
    EXPECT_TRUE(FallosDesinstalacion.isEmpty());
}

TEST_F(Desinstalacion, KeepsTheFilesFolderWhenItHoldsFilesOfTheUsersOwn)
{
    Instalar_Todo();
    EscribirArchivo(Instalado("mis notas.txt"), "notas");
    Desinstalar();
    EXPECT_TRUE(FallosDesinstalacion.isEmpty());
    EXPECT_EQ(Restos(), QStringList());
    EXPECT_EQ(LeerArchivo(Instalado("mis notas.txt")), "notas");
    EXPECT_TRUE(Quedo_Carpeta());
}

// xscreensaver's settings after the removal: Abisora as the one selected program gives a blank screen;
// another program selected since is kept, byte for byte.
TEST_F(Desinstalacion, SwitchesOffTheScreenSaverOnlyWhereItIsStillAbisora)
{
    SOLO_LINUX("xscreensaver's settings; windows/desatendida.sh checks Windows' active screen saver");
    Instalar_Todo();
    const QString archivo = entorno.Home() + "/.xscreensaver";
    const QByteArray nuestro = LeerArchivo(archivo);
    ASSERT_TRUE(nuestro.contains("mode:\t\tone"));
    QByteArray otro = nuestro;
    otro.replace("mode:\t\tone", "mode:\t\trandom");

    EscribirArchivo(archivo, otro);
    Desinstalar();
    EXPECT_EQ(LeerArchivo(archivo), otro);

    Instalar_Todo();
    Desinstalar();
    EXPECT_TRUE(FallosDesinstalacion.isEmpty());
    EXPECT_EQ(LeerArchivo(archivo), QByteArray(nuestro).replace("mode:\t\tone", "mode:\t\tblank"));
}

// A user who may write beside the files folder puts a link to another folder in its place: the removal
// deletes nothing there, and says so.
TEST_F(Desinstalacion, RemovesNothingThroughAFilesFolderThatIsALink)
{
    SOLO_LINUX("a junction needs rights the test does not take; Qt asks Windows itself whether it is one");
    Instalar_Todo();
    const QString carpeta = QDir::cleanPath(Instalado(""));
    const QString otra = entorno.Raiz() + "/otra";
    for (const char* archivo : {"Halvex.exe", "Leeme.txt", "Abisora.ini"})
        EscribirArchivo(otra + '/' + archivo, "de otro programa");
    EscribirArchivo(otra + "/htmtesvo/pagina.htm", "de otro programa");
    ASSERT_TRUE(QDir().rename(carpeta, carpeta + "-aparte"));
    ASSERT_TRUE(QFile::link(otra, carpeta));

    Desinstalar();
    ASSERT_EQ(FallosDesinstalacion.size(), 1);
    EXPECT_EQ(FallosDesinstalacion.front().causa, platform::Resultado::SinPermiso);
    EXPECT_TRUE(FallosDesinstalacion.front().que.contains("enlace"));
    for (const char* archivo : {"Halvex.exe", "Leeme.txt", "Abisora.ini", "htmtesvo/pagina.htm"})
        EXPECT_EQ(LeerArchivo(otra + '/' + archivo), "de otro programa") << archivo;
    EXPECT_TRUE(QFileInfo(carpeta).isSymbolicLink());
}

TEST_F(Desinstalacion, WithoutAFilesFolderRemovesTheRestAndNoFolder)
{
    Instalar_Todo();
    const QString carpeta = Opciones.DirectorioArchivos;
    Opciones.DirectorioArchivos.clear();
    Desinstalar();
    EXPECT_TRUE(FallosDesinstalacion.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(platform::ArchivoVinculo("..", "Abisora")));
    Opciones.DirectorioArchivos = carpeta;
    EXPECT_TRUE(QFileInfo::exists(Instalado("Halvex.exe")));
    // The removal's program kept outside the files folder goes all the same.
    if (Programa_Desinstalador() != Opciones.DirectorioArchivos + '\\' + kProgramaInstalador) {
        EXPECT_FALSE(QFileInfo::exists(platform::RutaLocal(Programa_Desinstalador())));
    }
}

} // namespace
