#ifndef DEBUGPOS_H
#define DEBUGPOS_H

#include <QDebug>

// Every message of the program starts with its source path and line:
// DEBUG_POS << "AllData::buildFrame Error:" << channel;
#define DEBUG_POS qDebug() << "[" << (&__FILE__[MIROVA_SOURCE_ROOT_LENGTH]) << "]" << "[" << __LINE__ << "]"

#endif // DEBUGPOS_H
