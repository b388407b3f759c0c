/*
 * Lets queued signals and slots carry ComData under whichever registered name their signature
 * spells.
 */
#include "comdata.h"

void ComData::registerMetaTypes()
{
    qRegisterMetaType<ComData>("ComData");
    qRegisterMetaType<ComData>("ComData&");
    qRegisterMetaType<ComData>("SendPack");
    qRegisterMetaType<ComData>("CommunicationType");
}
