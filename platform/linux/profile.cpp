#include "platform/profile.h"

#include "platform/system.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>

#include <sys/stat.h>
#include <time.h>

#include <memory>
#include <mutex>
#include <vector>

namespace platform {

namespace {

bool EsBlanco(char c)
{
    return c == ' ' || c == '\t';
}

QByteArrayView Recortar(QByteArrayView texto)
{
    qsizetype a = 0;
    qsizetype b = texto.size();
    while (a < b && EsBlanco(texto[a]))
        ++a;
    while (b > a && EsBlanco(texto[b - 1]))
        --b;
    return texto.sliced(a, b - a);
}

// Case folding of Windows-1252 letters, so that "ÁREA" and "área" name the same section.
char Plegar(char c)
{
    const auto b = static_cast<unsigned char>(c);
    if (b >= 'A' && b <= 'Z')
        return static_cast<char>(b + 32);
    if (b >= 0xC0 && b <= 0xDE && b != 0xD7)
        return static_cast<char>(b + 32);
    switch (b) {
    case 0x8A:
        return static_cast<char>(0x9A);
    case 0x8C:
        return static_cast<char>(0x9C);
    case 0x8E:
        return static_cast<char>(0x9E);
    case 0x9F:
        return static_cast<char>(0xFF);
    default:
        return c;
    }
}

QByteArray Nombre(QByteArrayView nombre)
{
    const QByteArrayView recortado = Recortar(nombre);
    QByteArray plegado(recortado.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < recortado.size(); ++i)
        plegado[i] = Plegar(recortado[i]);
    return plegado;
}

// One line of the file: its text runs from `inicio` to `fin`, its line end (if any) up to `siguiente`.
struct Linea
{
    qsizetype inicio;
    qsizetype fin;
    qsizetype siguiente;
};

std::vector<Linea> PartirLineas(const QByteArray& datos)
{
    std::vector<Linea> lineas;
    const qsizetype n = datos.size();
    qsizetype i = 0;
    while (i < n) {
        qsizetype j = i;
        while (j < n && datos[j] != '\r' && datos[j] != '\n')
            ++j;
        qsizetype k = j;
        if (k < n && datos[k] == '\r')
            ++k;
        if (k < n && datos[k] == '\n' && (k == j || datos[k - 1] == '\r'))
            ++k;
        lineas.push_back({i, j, k});
        i = k;
    }
    return lineas;
}

enum class Tipo
{
    Otra,
    Seccion,
    Clave
};

struct LineaLeida
{
    Tipo tipo = Tipo::Otra;
    QByteArrayView nombre;
    QByteArrayView valor;
};

LineaLeida Leer(QByteArrayView linea)
{
    LineaLeida leida;
    const QByteArrayView texto = Recortar(linea);
    if (texto.startsWith('[')) {
        const qsizetype cierre = texto.indexOf(']');
        leida.tipo = Tipo::Seccion;
        leida.nombre = texto.sliced(1, (cierre < 0 ? texto.size() : cierre) - 1);
        return leida;
    }
    const qsizetype igual = texto.indexOf('=');
    if (igual < 0)
        return leida;
    leida.tipo = Tipo::Clave;
    leida.nombre = texto.first(igual);
    leida.valor = Recortar(texto.sliced(igual + 1));
    return leida;
}

// The parse of one file: for each section (by its folded name, first occurrence only), its keys.
using Claves = QHash<QByteArray, QByteArray>;
using Analisis = QHash<QByteArray, Claves>;

Analisis Analizar(const QByteArray& datos)
{
    Analisis analisis;
    Claves* actual = nullptr;
    for (const Linea& l : PartirLineas(datos)) {
        const LineaLeida leida = Leer(QByteArrayView(datos).sliced(l.inicio, l.fin - l.inicio));
        if (leida.tipo == Tipo::Seccion) {
            const QByteArray nombre = Nombre(leida.nombre);
            actual = analisis.contains(nombre) ? nullptr : &analisis[nombre];
        } else if (leida.tipo == Tipo::Clave && actual) {
            const QByteArray clave = Nombre(leida.nombre);
            if (!actual->contains(clave))
                actual->insert(clave, leida.valor.toByteArray());
        }
    }
    return analisis;
}

// What identifies one version of a file on disk; an atomic replace always changes it.
struct Firma
{
    dev_t dispositivo = 0;
    ino_t nodo = 0;
    off_t tamano = 0;
    timespec modificado{};
    timespec cambiado{};

    bool operator==(const Firma& o) const
    {
        return dispositivo == o.dispositivo && nodo == o.nodo && tamano == o.tamano &&
               modificado.tv_sec == o.modificado.tv_sec && modificado.tv_nsec == o.modificado.tv_nsec &&
               cambiado.tv_sec == o.cambiado.tv_sec && cambiado.tv_nsec == o.cambiado.tv_nsec;
    }
};

bool FirmaDe(const QString& ruta, Firma& firma)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(ruta).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    firma = {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
    return true;
}

struct Guardado
{
    Firma firma;
    QByteArray datos;
    std::shared_ptr<const Analisis> analisis;
    // File times move in ticks of the coarse clock, so a program that rewrites the file in place within
    // the tick in which it was read leaves the signature unchanged. A parse is trusted on the signature
    // alone only when the file's last change lies in an earlier tick than the read; until then every
    // read compares the file's bytes with the ones parsed.
    bool fiable = false;
};

bool AntesDeAhora(const timespec& t)
{
    timespec ahora{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &ahora);
    return t.tv_sec < ahora.tv_sec || (t.tv_sec == ahora.tv_sec && t.tv_nsec < ahora.tv_nsec);
}

std::mutex mutexCache;
QHash<QString, Guardado> cache;
constexpr qsizetype kArchivosEnCache = 8;

// The parse of the file as it is now, or null when there is no readable file.
std::shared_ptr<const Analisis> AnalisisActual(const QString& ruta)
{
    std::lock_guard bloqueo(mutexCache);
    Firma firma;
    if (!FirmaDe(ruta, firma)) {
        cache.remove(ruta);
        return nullptr;
    }
    auto guardado = cache.find(ruta);
    if (guardado != cache.end() && guardado->fiable && guardado->firma == firma)
        return guardado->analisis;

    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray datos = archivo.readAll();
    // The signature of what was actually read: a file replaced meanwhile is read again next time.
    struct stat info
    {
    };
    if (::fstat(archivo.handle(), &info) == 0)
        firma = {info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
    const bool fiable = AntesDeAhora(firma.modificado) && AntesDeAhora(firma.cambiado);
    if (guardado != cache.end() && guardado->datos == datos) {
        guardado->firma = firma;
        guardado->fiable = fiable;
        return guardado->analisis;
    }
    auto analisis = std::make_shared<const Analisis>(Analizar(datos));
    if (cache.size() >= kArchivosEnCache)
        cache.clear();
    cache.insert(ruta, {firma, datos, analisis, fiable});
    return analisis;
}

QByteArray QuitarComillas(const QByteArray& valor)
{
    if (valor.size() >= 2 && (valor.front() == '"' || valor.front() == '\'') && valor.back() == valor.front())
        return valor.sliced(1, valor.size() - 2);
    return valor;
}

QByteArray Cortar(QByteArray texto, int tamano)
{
    if (tamano <= 0)
        return {};
    if (texto.size() > tamano - 1)
        texto.truncate(tamano - 1);
    return texto;
}

bool NombreValido(QByteArrayView nombre, char prohibido)
{
    return !Recortar(nombre).isEmpty() && !nombre.contains('\r') && !nombre.contains('\n') &&
           !nombre.contains(prohibido);
}

// The file's bytes with the key set: the rest of the file is copied unchanged.
QByteArray ConClave(const QByteArray& datos, const QByteArray& seccion, const QByteArray& clave,
                    const QByteArray& linea)
{
    const QByteArray nombreSeccion = Nombre(seccion);
    const QByteArray nombreClave = Nombre(clave);
    const std::vector<Linea> lineas = PartirLineas(datos);
    const QByteArrayView vista(datos);

    std::size_t s = 0;
    for (; s < lineas.size(); ++s) {
        const LineaLeida leida = Leer(vista.sliced(lineas[s].inicio, lineas[s].fin - lineas[s].inicio));
        if (leida.tipo == Tipo::Seccion && Nombre(leida.nombre) == nombreSeccion)
            break;
    }
    if (s == lineas.size()) {
        QByteArray nuevo = datos;
        if (!nuevo.isEmpty() && !nuevo.endsWith('\n') && !nuevo.endsWith('\r'))
            nuevo += "\r\n";
        return nuevo + '[' + seccion + "]\r\n" + linea + "\r\n";
    }

    std::size_t ultima = s; // the last line of the section that is not blank
    for (std::size_t i = s + 1; i < lineas.size(); ++i) {
        const QByteArrayView texto = vista.sliced(lineas[i].inicio, lineas[i].fin - lineas[i].inicio);
        const LineaLeida leida = Leer(texto);
        if (leida.tipo == Tipo::Seccion)
            break;
        if (leida.tipo == Tipo::Clave && Nombre(leida.nombre) == nombreClave)
            return datos.first(lineas[i].inicio) + linea + datos.sliced(lineas[i].fin);
        if (!Recortar(texto).isEmpty())
            ultima = i;
    }
    const Linea& l = lineas[ultima];
    if (l.siguiente == l.fin) // the file ends without a line end
        return datos.first(l.fin) + "\r\n" + linea + "\r\n" + datos.sliced(l.siguiente);
    return datos.first(l.siguiente) + linea + "\r\n" + datos.sliced(l.siguiente);
}

} // namespace

QByteArray GetPrivateProfileStringA(const QByteArray& seccion, const QByteArray& clave,
                                    const QByteArray& porDefecto, int tamano, const QString& archivo)
{
    if (const auto analisis = AnalisisActual(RutaLocal(archivo))) {
        const auto s = analisis->constFind(Nombre(seccion));
        if (s != analisis->constEnd()) {
            const auto valor = s->constFind(Nombre(clave));
            if (valor != s->constEnd())
                return Cortar(QuitarComillas(*valor), tamano);
        }
    }
    QByteArray defecto = porDefecto;
    while (defecto.endsWith(' '))
        defecto.chop(1);
    return Cortar(defecto, tamano);
}

bool WritePrivateProfileStringA(const QByteArray& seccion, const QByteArray& clave, const QByteArray& valor,
                                const QString& archivo)
{
    // A key line beginning with "[" would read as a section line.
    if (!NombreValido(seccion, ']') || !NombreValido(clave, '=') || Recortar(clave).startsWith('['))
        return false;
    QByteArray linea = clave + '=' + valor;
    linea.replace('\r', ' ').replace('\n', ' ');

    const QString ruta = RutaLocal(archivo);
    std::lock_guard bloqueo(mutexCache);
    cache.remove(ruta);
    QByteArray datos;
    QFile actual(ruta);
    if (actual.exists()) {
        if (!actual.open(QIODevice::ReadOnly))
            return false;
        datos = actual.readAll();
        actual.close();
    }
    QSaveFile archivoNuevo(ruta);
    if (!archivoNuevo.open(QIODevice::WriteOnly))
        return false;
    archivoNuevo.write(ConClave(datos, seccion, clave, linea));
    return archivoNuevo.commit();
}

} // namespace platform
