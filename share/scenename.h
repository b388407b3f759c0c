#ifndef SCENENAME_H
#define SCENENAME_H

class QByteArray;
class QString;

// The device keeps a scene name as at most 14 bytes of GBK: a Chinese character takes two, an
// ASCII character one. The name command, the name replies and the rename dialog all go by this.
namespace SceneName {

constexpr int MaxBytes = 14;

// Why the device cannot hold a name as typed, if it cannot.
enum class Fault { None, TooLong, Unstorable };

// The name's bytes, unpadded; a name over MaxBytes is encoded whole.
QByteArray encode(const QString &name);
// The name a field of the device holds; the zero bytes that pad it are left out, and a last
// byte that opens a two-byte code the field does not finish shows as U+FFFD.
QString decode(const QByteArray &field);
Fault faultOf(const QString &name);

} // namespace SceneName

#endif // SCENENAME_H
