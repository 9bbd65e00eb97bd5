#pragma once
// The subsystems above the engine, installed once before the window: each registers its screens
// with the screen factory and its QML module. The routes test runs the same list.

#include "chat/ChatScreens.h"
#include "chatextras/ChatExtrasScreens.h"
#include "contacts/ContactsScreens.h"
#include "groups/GroupsScreens.h"
#include "media/MediaScreens.h"
#include "moments/MomentsScreens.h"
#include "profile/ProfileScreens.h"
#include "shell/app/ShellScreens.h"
#include "signin/SignInScreens.h"
#include "wallet/WalletScreens.h"

inline void installSubsystems() {
    shell::install();
    signin::install();
    media::install();
    chat::install();
    contacts::install();
    groups::install();
    chatextras::install();
    profile::install();
    moments::install();
    wallet::install();
}
