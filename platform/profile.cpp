#include "platform/profile.h"

#include "platform/profile_archivos.h"
#include "platform/system.h"

#include <QHash>
#include <QSet>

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

struct Guardado
{
    perfil::Firma firma;
    QByteArray datos;
    std::shared_ptr<const Analisis> analisis;
    // File times move in ticks of the coarse clock, so a program that rewrites the file in place within
    // the tick in which it was read leaves the signature unchanged. A parse is trusted on the signature
    // alone only when the file's last change lies in an earlier tick than the read; until then every
    // read compares the file's bytes with the ones parsed.
    bool fiable = false;
};

std::mutex mutexCache;
QHash<QString, Guardado> cache;
constexpr qsizetype kArchivosEnCache = 8;

void Guardar(const QString& ruta, Guardado guardado)
{
    if (cache.size() >= kArchivosEnCache && !cache.contains(ruta))
        cache.clear();
    cache.insert(ruta, std::move(guardado));
}

// The parse of `datos`, read from `ruta` with signature `firma`: the kept one when the bytes are the
// same, otherwise a new one, which is kept. Called with the cache locked.
std::shared_ptr<const Analisis> AnalisisDe(const QString& ruta, const QByteArray& datos,
                                           const perfil::Firma& firma)
{
    const bool fiable = perfil::CambioEnTickAnterior(firma);
    const auto guardado = cache.find(ruta);
    if (guardado != cache.end() && guardado->datos == datos) {
        guardado->firma = firma;
        guardado->fiable = fiable;
        return guardado->analisis;
    }
    auto analisis = std::make_shared<const Analisis>(Analizar(datos));
    Guardar(ruta, {firma, datos, analisis, fiable});
    return analisis;
}

// The parse of the file as it is now, or null when there is no readable regular file.
std::shared_ptr<const Analisis> AnalisisActual(const QString& ruta)
{
    std::lock_guard bloqueo(mutexCache);
    perfil::Firma firma;
    if (!perfil::FirmaDe(ruta, firma)) {
        cache.remove(ruta);
        return nullptr;
    }
    const auto guardado = cache.constFind(ruta);
    if (guardado != cache.constEnd() && guardado->fiable && guardado->firma == firma)
        return guardado->analisis;

    QByteArray datos;
    if (perfil::LeerArchivoRegular(ruta, datos, firma) != perfil::Estado::Leido) {
        cache.remove(ruta);
        return nullptr;
    }
    return AnalisisDe(ruta, datos, firma);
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

// The key's line as it is written, or a null array when a name could not be written as a name. A line
// break in the value is written as a blank, so a value can never add lines of its own.
QByteArray LineaDeClave(const QByteArray& clave, const QByteArray& valor)
{
    // A key line beginning with "[" would read as a section line.
    if (!NombreValido(clave, '=') || Recortar(clave).startsWith('['))
        return {};
    QByteArray linea = clave + '=' + valor;
    linea.replace('\r', ' ').replace('\n', ' ');
    return linea;
}

struct ClaveNueva
{
    QByteArray clave;
    QByteArray linea;
};

bool ClavesDistintas(const std::vector<ClaveNueva>& claves)
{
    QSet<QByteArray> nombres;
    for (const ClaveNueva& c : claves)
        nombres.insert(Nombre(c.clave));
    return nombres.size() == qsizetype(claves.size());
}

// Sets the keys of one section in the file and in its parse together, so the parse after a write is
// the one the new file would give without reading it again.
bool Grabar(const QByteArray& seccion, const std::vector<ClaveNueva>& claves, const QString& archivo)
{
    const QString ruta = RutaLocal(archivo);
    std::lock_guard bloqueo(mutexCache);
    QByteArray datos;
    perfil::Firma firma;
    std::shared_ptr<const Analisis> anterior;
    switch (perfil::LeerArchivoRegular(ruta, datos, firma)) {
    case perfil::Estado::Leido:
        anterior = AnalisisDe(ruta, datos, firma);
        break;
    case perfil::Estado::Ausente:
        anterior = std::make_shared<const Analisis>();
        break;
    case perfil::Estado::Rechazado:
        // Not a regular file of ours (a link, a pipe, a device, a folder): it is left as it is.
        cache.remove(ruta);
        return false;
    }

    Analisis analisis = *anterior;
    const QByteArray nombreSeccion = Nombre(seccion);
    if (!analisis.contains(nombreSeccion) && ClavesDistintas(claves)) {
        // A new section goes at the end as a whole, as key after key would put it, in one pass.
        if (!datos.isEmpty() && !datos.endsWith('\n') && !datos.endsWith('\r'))
            datos += "\r\n";
        datos += '[' + seccion + "]\r\n";
        for (const ClaveNueva& c : claves)
            datos += c.linea + "\r\n";
    } else {
        for (const ClaveNueva& c : claves)
            datos = ConClave(datos, seccion, c.clave, c.linea);
    }
    Claves& enSeccion = analisis[nombreSeccion];
    for (const ClaveNueva& c : claves) {
        const QByteArrayView linea(c.linea);
        enSeccion.insert(Nombre(c.clave), Recortar(linea.sliced(linea.indexOf('=') + 1)).toByteArray());
    }
    if (datos.size() > perfil::kTamanoMaximo || !perfil::ReemplazarArchivo(ruta, datos)) {
        cache.remove(ruta);
        return false;
    }
    // The new file is compared byte for byte on its next read, as its change lies in the current tick.
    if (perfil::FirmaDe(ruta, firma))
        Guardar(ruta, {firma, datos, std::make_shared<const Analisis>(std::move(analisis)), false});
    else
        cache.remove(ruta);
    return true;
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

bool ExisteArchivoPerfil(const QString& archivo)
{
    perfil::Firma firma;
    return perfil::FirmaDe(RutaLocal(archivo), firma) && firma.tamano <= perfil::kTamanoMaximo;
}

bool WritePrivateProfileStringA(const QByteArray& seccion, const QByteArray& clave, const QByteArray& valor,
                                const QString& archivo)
{
    return GrabarClavesPerfil(seccion, {{clave, valor}}, archivo);
}

bool GrabarClavesPerfil(const QByteArray& seccion, const QList<QPair<QByteArray, QByteArray>>& claves,
                        const QString& archivo)
{
    if (!NombreValido(seccion, ']'))
        return false;
    std::vector<ClaveNueva> lineas;
    for (const auto& [clave, valor] : claves) {
        QByteArray linea = LineaDeClave(clave, valor);
        if (linea.isNull())
            return false;
        lineas.push_back({clave, std::move(linea)});
    }
    return Grabar(seccion, lineas, archivo);
}

} // namespace platform
