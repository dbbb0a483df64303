#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <cstddef>

// A file manager runs thumbnailers for every recording it shows, broken or hostile ones
// too, so a thumbnail is bounded unless told otherwise.
inline constexpr double ThumbnailSeconds = 10;
inline constexpr std::size_t ThumbnailBudgetBytes = std::size_t{512} << 20;  // of live tiles

// `tessera thumbnail IN OUT SIZE`, as the desktop's thumbnailer entry runs it: the finished
// picture of IN as a PNG at OUT, fitted into SIZE x SIZE. Its arguments after the command
// name.
int RunThumbnailCommand(const QString& Program, const QStringList& Rest, QTextStream& Out,
                        QTextStream& Err);
