#include "support/settingsredaction.h"

#include <QList>
#include <QRegularExpression>

const char* const SettingsRedaction::kRemoved = "<removed>";

bool SettingsRedaction::isSecretKey(const QString& key)
{
    // QSettings writes a space as %20 and a sub-key separator as a backslash; neither hides a word here.
    static const QRegularExpression secret(
        QStringLiteral("pass(word|wd|phrase)|pwd|secret|token|credential|api[-_]?key|private[-_]?key"),
        QRegularExpression::CaseInsensitiveOption);
    return secret.match(key).hasMatch();
}

QString SettingsRedaction::redactValue(const QString& value)
{
    // scheme://user:password@host, in any URL (a database, a proxy).
    static const QRegularExpression userInfo(
        QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://[^/@\\s:\"]*:)[^@\\s\"]*@"));
    // password=... in a connection string or a query.
    static const QRegularExpression keyword(
        QStringLiteral("(^|[^A-Za-z0-9])(password|passwd|pwd)(\\s*=\\s*)('[^']*'|\"[^\"]*\"|[^\\s&;\"]*)"),
        QRegularExpression::CaseInsensitiveOption);
    QString text = value;
    text.replace(userInfo, QStringLiteral("\\1") + QLatin1String(kRemoved) + QStringLiteral("@"));
    text.replace(keyword, QStringLiteral("\\1\\2\\3") + QLatin1String(kRemoved));
    return text;
}

QByteArray SettingsRedaction::redact(const QByteArray& iniText)
{
    QList<QByteArray> lines = iniText.split('\n');
    for (QByteArray& line : lines) {
        const bool carriageReturn = line.endsWith('\r');
        if (carriageReturn) {
            line.chop(1);
        }
        const QByteArray trimmed = line.trimmed();
        const int equals = line.indexOf('=');
        const bool entry = !trimmed.isEmpty() && !trimmed.startsWith('[') && !trimmed.startsWith(';') &&
                           !trimmed.startsWith('#') && equals > 0;
        if (entry && isSecretKey(QString::fromUtf8(line.left(equals)))) {
            line = line.left(equals + 1) + kRemoved;
        } else if (entry) {
            line = line.left(equals + 1) + redactValue(QString::fromUtf8(line.mid(equals + 1))).toUtf8();
        }
        if (carriageReturn) {
            line += '\r';
        }
    }
    return lines.join('\n');
}
