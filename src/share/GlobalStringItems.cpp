#include "share/GlobalStringItems.h"

GlobalStringItems* GlobalStringItems::globalStringItems()
{
    static GlobalStringItems items; // made once, under the language's own lock
    return &items;
}
