#pragma once

// The UI kit: skinned windows built from XML layouts of the skin archive,
// with windowless controls painted by their window's paint manager.

#include "platform/duilib/uibutton.h"
#include "platform/duilib/uicontainer.h"
#include "platform/duilib/uicontrol.h"
#include "platform/duilib/uidefine.h"
#include "platform/duilib/uidlgbuilder.h"
#include "platform/duilib/uiedit.h"
#include "platform/duilib/uihorizontallayout.h"
#include "platform/duilib/uiimage.h"
#include "platform/duilib/uilabel.h"
#include "platform/duilib/uilist.h"
#include "platform/duilib/uimanager.h"
#include "platform/duilib/uioption.h"
#include "platform/duilib/uiprogress.h"
#include "platform/duilib/uiresource.h"
#include "platform/duilib/uitablayout.h"
#include "platform/duilib/uitext.h"
#include "platform/duilib/uitreeview.h"
#include "platform/duilib/uiverticallayout.h"
#include "platform/duilib/uiwindow.h"
#include "platform/duilib/uiwindowimplbase.h"
