/*
 * Turns the installer's argument line into an OrdenInstalador and supplies its usage text.
 * Leer_Orden walks the line word by word with Siguiente_Palabra, which honours double quotes, and
 * matches each word against the switches without regard to case. /D= ends the walk, and an unknown
 * word ends it with an Error. The action is chosen only after the walk, so the switches before /D=
 * may come in any order.
 */
#include "installer/Orden.h"

#include <QStringList>

namespace {

// The next word of the line from `i`: up to a blank outside double quotes, without its quotes. `i`
// moves past it; `inicio` is where it began.
QString Siguiente_Palabra(const QString& linea, qsizetype& i, qsizetype& inicio)
{
    // Leading blanks are skipped first so that `inicio` points at the word's first character,
    // quote included; Leer_Orden needs that to find the '=' of /D=.
    while (i < linea.size() && linea[i].isSpace())
        ++i;
    inicio = i;
    QString palabra;
    bool entreComillas = false;
    for (; i < linea.size(); ++i) {
        const QChar c = linea[i];
        // A quote only toggles the state and is never copied, so `/ICONOS="escritorio, inicio"`
        // becomes one word without quotes and keeps its blank.
        if (c == QLatin1Char('"'))
            entreComillas = !entreComillas;
        else if (c.isSpace() && !entreComillas)
            break;
        else
            palabra += c;
    }
    return palabra;
}

// The folder of "/D=": the rest of the line, without the blanks around it and one pair of double
// quotes around the whole.
QString Carpeta_De(const QString& resto)
{
    QString carpeta = resto.trimmed();
    // Only one pair enclosing the whole folder is removed, and inner blanks stay, so `"C:\Mis
    // programas"` becomes C:\Mis programas; the size check keeps a lone quote as it is.
    if (carpeta.size() >= 2 && carpeta.startsWith(QLatin1Char('"')) && carpeta.endsWith(QLatin1Char('"')))
        carpeta = carpeta.mid(1, carpeta.size() - 2).trimmed();
    return carpeta;
}

bool Es_Una_De(const QString& palabra, std::initializer_list<const char*> nombres)
{
    for (const char* nombre : nombres) {
        if (palabra.compare(QLatin1String(nombre), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// "/ICONOS=escritorio,inicio,programas" in any order and number, or "/ICONOS=ninguno". False when a
// name is not known.
bool Leer_Iconos(const QString& lista, OrdenInstalador& orden)
{
    // All three flags are cleared first, so only the listed names stay on; an empty list or an
    // empty item between commas is not a known name and fails.
    orden.escritorio = orden.inicio = orden.programas = false;
    if (lista.compare(QLatin1String("ninguno"), Qt::CaseInsensitive) == 0)
        return true;
    const QStringList nombres = lista.split(QLatin1Char(','));
    for (const QString& nombre : nombres) {
        const QString limpio = nombre.trimmed();
        if (Es_Una_De(limpio, {"escritorio"}))
            orden.escritorio = true;
        else if (Es_Una_De(limpio, {"inicio"}))
            orden.inicio = true;
        else if (Es_Una_De(limpio, {"programas"}))
            orden.programas = true;
        else
            return false;
    }
    return true;
}

} // namespace

OrdenInstalador Leer_Orden(const QString& linea)
{
    OrdenInstalador orden;
    bool desinstalar = false;
    bool ayuda = false;
    qsizetype i = 0;
    while (i < linea.size()) {
        qsizetype inicio = 0;
        const QString palabra = Siguiente_Palabra(linea, i, inicio);
        // An empty word with the line used up means only blanks were left; an empty word
        // elsewhere, such as `""`, goes on to the checks below and is reported as unknown.
        if (palabra.isEmpty() && i >= linea.size())
            break;
        // /D= ends the walk, so everything after it is the folder, taken from the original line
        // with its blanks: `/D=C:\A B /S` gives the folder `C:\A B /S` and /S is not read.
        if (palabra.startsWith(QLatin1String("/D="), Qt::CaseInsensitive)) {
            // The rest of the line is the folder, as other installers take it.
            const qsizetype igual = linea.indexOf(QLatin1Char('='), inicio);
            QString resto = linea.mid(igual + 1).trimmed();
            // "/D=..." given in quotes as a whole.
            if (linea[inicio] == QLatin1Char('"') && resto.endsWith(QLatin1Char('"')))
                resto.chop(1);
            orden.carpeta = Carpeta_De(resto);
            // A bare `/D=` or `/D=""` leaves an empty folder, reported as an Error naming the word
            // `/D=`.
            if (orden.carpeta.isEmpty()) {
                orden.accion = OrdenInstalador::Error;
                orden.invalido = palabra;
                return orden;
            }
            break;
        }
        if (Es_Una_De(palabra, {"/S", "/SILENT", "/VERYSILENT", "/QUIET", "/Q"}))
            orden.silencioso = true;
        else if (Es_Una_De(palabra, {"/DESINSTALAR", "/UNINSTALL"}))
            desinstalar = true;
        else if (Es_Una_De(palabra, {"--help", "-h", "/?", "/H", "/AYUDA"}))
            ayuda = true;
        else if (palabra.startsWith(QLatin1String("/ICONOS="), Qt::CaseInsensitive) &&
                 Leer_Iconos(palabra.mid(8), orden))
            continue;
        else {
            // Any word not matched above comes here, including an /ICONOS= list that Leer_Iconos
            // refuses; the rest of the line is not read.
            orden.accion = OrdenInstalador::Error;
            orden.invalido = palabra;
            return orden;
        }
    }
    // Help comes before removal and removal before a silent installation, whatever their order:
    // `/S /DESINSTALAR` removes without asking, `/? /S` shows help; with none of them, even with
    // /D= or /ICONOS=, the action stays the wizard.
    if (ayuda)
        orden.accion = OrdenInstalador::Ayuda;
    else if (desinstalar)
        orden.accion = OrdenInstalador::Desinstalar;
    else if (orden.silencioso)
        orden.accion = OrdenInstalador::Instalar;
    return orden;
}

// The exit statuses this text lists match kSalidaBien, kSalidaIncompleta, kSalidaUso and
// kSalidaCancelada.
QString Texto_Uso()
{
    return QStringLiteral(
        "Uso: Instalador.exe [/S] [/ICONOS=lista] [/D=carpeta]\n"
        "     Instalador.exe /DESINSTALAR [/S] [/D=carpeta]\n"
        "Instala el salvapantallas Abisora y el programa Halvex, que baja los tesvos, y crea sus\n"
        "accesos en el menú y en el escritorio. Sin opciones, todo se elige en su ventana.\n"
        "\n"
        "  /S              instala (o desinstala) sin ninguna ventana ni pregunta; también /SILENT,\n"
        "                  /VERYSILENT, /QUIET o /Q\n"
        "  /D=carpeta      la carpeta de la instalación; va última, puede tener espacios y no lleva\n"
        "                  comillas. Si no termina en KVTSS se le agrega \\KVTSS, como en la ventana.\n"
        "                  Sin /D= se usa la carpeta de la instalación anterior, o la del instalador\n"
        "  /ICONOS=lista   los accesos que se crean: escritorio, inicio y programas separados por\n"
        "                  comas, o ninguno (sin esta opción, los tres)\n"
        "  /DESINSTALAR    quita Abisora del equipo: programas, tesvos bajados, accesos,\n"
        "                  configuración y salvapantallas activo (solo si sigue siendo Abisora)\n"
        "  -h, --help, /?  muestra este texto y termina\n"
        "\n"
        "Estado de salida: 0 todo se hizo; 1 algo no se pudo hacer (el motivo va a la salida de\n"
        "errores y a Instalador.log en la carpeta de la instalación); 2 opción desconocida;\n"
        "3 desinstalación cancelada por el usuario.\n");
}
