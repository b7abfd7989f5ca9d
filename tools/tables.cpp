#include "tables.h"

#include <QFile>

namespace varnelle {

Table readTable(const QString &path, const QStringList &columns)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ContentError(QStringLiteral("%1: cannot open").arg(path).toStdString());
    Table table;
    table.path = path;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray raw = lines[i];
        if (raw.endsWith('\r'))
            raw.chop(1);
        if (raw.trimmed().isEmpty())
            continue;
        const QStringList fields = QString::fromUtf8(raw).split(QLatin1Char('\t'));
        const auto where = QStringLiteral("%1:%2: ").arg(path).arg(i + 1);
        if (table.header.isEmpty()) {
            if (fields != columns)
                throw ContentError((where + QStringLiteral("header must be \"%1\"")
                                               .arg(columns.join(QLatin1String("<TAB>"))))
                                       .toStdString());
            table.header = fields;
            continue;
        }
        if (fields.size() != columns.size())
            throw ContentError((where + QStringLiteral("%1 fields, expected %2")
                                           .arg(fields.size()).arg(columns.size()))
                                   .toStdString());
        table.rows.push_back(fields);
        table.lineNumbers.push_back(i + 1);
    }
    if (table.header.isEmpty())
        throw ContentError(QStringLiteral("%1: empty table").arg(path).toStdString());
    return table;
}

std::vector<VocabularyEntry> readVocabulary(const QString &path)
{
    const Table table = readTable(path, {QStringLiteral("word"), QStringLiteral("english"), QStringLiteral("urdu")});
    std::vector<VocabularyEntry> entries;
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        const QStringList &r = table.rows[i];
        VocabularyEntry e{r[0].trimmed(), r[1].trimmed(), r[2].trimmed()};
        if (e.word.isEmpty() || e.english.isEmpty() || e.urdu.isEmpty())
            throw ContentError(QStringLiteral("%1:%2: every vocabulary field must be filled")
                                   .arg(path).arg(table.lineNumbers[i]).toStdString());
        entries.push_back(std::move(e));
    }
    if (entries.empty())
        throw ContentError(QStringLiteral("%1: no vocabulary rows").arg(path).toStdString());
    return entries;
}

const QStringList &commonWordColumns()
{
    static const QStringList columns = {QStringLiteral("category"), QStringLiteral("urdu"),
                                        QStringLiteral("english"), QStringLiteral("arabic")};
    return columns;
}

std::vector<CommonWord> readCommonWords(const QString &path)
{
    const Table table = readTable(path, commonWordColumns());
    std::vector<CommonWord> words;
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        const QStringList &r = table.rows[i];
        bool ok = false;
        CommonWord w{r[0].toInt(&ok), r[1].trimmed(), r[2].trimmed(), r[3].trimmed()};
        if (!ok || w.arabic.isEmpty())
            throw ContentError(QStringLiteral("%1:%2: a common word needs its category and its Arabic word")
                                   .arg(path).arg(table.lineNumbers[i]).toStdString());
        words.push_back(std::move(w));
    }
    return words;
}

} // namespace varnelle
