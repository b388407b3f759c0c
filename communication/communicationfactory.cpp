/*
 * Hands the optional parent to QObject, which deletes its children.
 */
#include "communicationfactory.h"

namespace communication {

CommunicationFactory::CommunicationFactory(QObject *parent)
    : QObject(parent)
{
}

} // namespace communication
